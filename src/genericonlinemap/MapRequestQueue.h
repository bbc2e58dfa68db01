#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>

class QGeoTiledMapReply;

/// Set membership of a weak reply reference: by the reply's address, 0 once it is gone.
uint qHash(const QPointer<QGeoTiledMapReply> &reply, uint seed = 0);

/**
 * The tile replies of one fetcher that are still pending, so that all of
 * them can be cancelled when the map changes.
 *
 * Network replies and provider-thread replies register here while they wait
 * for their outcome and remove themselves when they have it. Entries are weak:
 * a reply deleted while registered leaves an empty entry, which cancelAll()
 * skips and removeAll() drops. Every operation takes the queue's own mutex.
 */
class MapRequestQueue : public QObject
{
    Q_OBJECT

public:
    explicit MapRequestQueue(QObject *parent = nullptr);

    /// Registers @p reply; a reply already present stays once.
    void addItem(QGeoTiledMapReply *reply);
    /// Removes the entry of @p reply.
    void removeItem(QGeoTiledMapReply *reply);
    /// Empties the queue without touching any reply.
    void removeAll();
    /**
     * Aborts every registered reply that is alive and not finished. The
     * mutex is released before the aborts, since an aborted reply removes
     * itself from the queue.
     */
    void cancelAll();
    /// The number of entries, empty ones included.
    int count() const;

private:
    mutable QMutex m_mutex;
    QSet<QPointer<QGeoTiledMapReply>> m_replies;
};
