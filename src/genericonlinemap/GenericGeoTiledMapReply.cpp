/*
 * Settles a tile reply once: whichever of abort, error or data comes first finishes it, and later
 * calls leave its result as it is.
 */
#include "GenericGeoTiledMapReply.h"

#include "MapRequestQueue.h"

GenericGeoTiledMapReply::GenericGeoTiledMapReply(MapRequestQueue *queue, const QGeoTileSpec &spec,
                                                 QObject *parent)
    : QGeoTiledMapReply(spec, parent)
    , requestQueue(queue)
{
    setMapImageFormat(QStringLiteral("png"));
    if (queue)
        queue->addItem(this);
}

void GenericGeoTiledMapReply::abort()
{
    removeFromQueue();
    // A second finished() would be handled a second time by the fetcher.
    if (!isFinished())
        setFinished(true);
}

void GenericGeoTiledMapReply::slot_error(const QString &message)
{
    removeFromQueue();
    if (isFinished())
        return;
    // Records the error and finishes the reply.
    setError(QGeoTiledMapReply::UnknownError, message);
}

void GenericGeoTiledMapReply::slot_imageData(const QByteArray &data)
{
    removeFromQueue();
    if (isFinished())
        return;
    // The data has to be in place before setFinished(), because its signal prompts the receiver to
    // read it.
    setMapImageData(data);
    setFinished(true);
}

void GenericGeoTiledMapReply::removeFromQueue()
{
    // The pointer turns null when the queue is destroyed, so a reply that outlives it skips this.
    if (requestQueue)
        requestQueue->removeItem(this);
}
