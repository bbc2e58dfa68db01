#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>

class QGeoTiledMapReply;

/**
 * The tile replies of one fetcher that are still pending, so that a map
 * switch can cancel all of them at once.
 *
 * Replies register themselves when they start and remove themselves when
 * their outcome has been handled. The queue holds them by weak pointer: a
 * reply deleted while registered leaves an empty entry, which cancelAll()
 * skips and removeAll() drops. Every operation takes the queue's mutex;
 * cancelAll() releases it before it aborts, because an aborted reply removes
 * itself from the queue.
 */
class MapRequestQueue : public QObject
{
    Q_OBJECT

public:
    explicit MapRequestQueue(QObject *parent = nullptr);
    ~MapRequestQueue() override;

    /// Registers @p reply; a reply already registered stays once.
    void addItem(QGeoTiledMapReply *reply);
    /// Removes the entry of @p reply.
    void removeItem(QGeoTiledMapReply *reply);
    /// Forgets every entry without touching any reply.
    void removeAll();
    /**
     * Aborts every registered reply that is alive and not finished. The
     * entries stay: each reply removes its own when it reports its outcome.
     */
    void cancelAll();
    /// The number of entries, empty ones included.
    int count() const;

private:
    mutable QMutex m_mutex;
    QSet<QPointer<QGeoTiledMapReply>> m_replies;
};
