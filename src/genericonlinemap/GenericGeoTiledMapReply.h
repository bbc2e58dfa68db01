#pragma once

#include <QtLocation/private/qgeotiledmapreply_p.h>
#include <QtLocation/private/qgeotilespec_p.h>

#include <QByteArray>
#include <QPointer>
#include <QString>

class MapRequestQueue;

/**
 * The tile reply that a tile provider thread answers: one per tile that the
 * fetcher hands to the thread as a job.
 *
 * It registers in the fetcher's request queue when it is made and leaves it
 * when it is answered or aborted. Its image format is "png" for every tile,
 * whatever the worker sends. Everything on a reply happens on the GUI thread;
 * the worker only ever holds a weak reference to it.
 */
class GenericGeoTiledMapReply : public QGeoTiledMapReply
{
    Q_OBJECT

public:
    /**
     * A pending reply for @p spec, registered in @p queue. The queue is not
     * owned, and may go before the reply.
     */
    GenericGeoTiledMapReply(MapRequestQueue *queue, const QGeoTileSpec &spec, QObject *parent = nullptr);

    /// Leaves the queue and finishes without data and without error.
    void abort() override;

public Q_SLOTS:
    /// Leaves the queue and finishes with QGeoTiledMapReply::UnknownError and @p message.
    void slot_error(const QString &message);
    /// Leaves the queue and finishes with @p data as the tile; empty data means no tile.
    void slot_imageData(const QByteArray &data);

private Q_SLOTS:
    void removeFromQueue();

private:
    QPointer<MapRequestQueue> requestQueue;
};
