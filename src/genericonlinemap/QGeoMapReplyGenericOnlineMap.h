#pragma once

#include <QNetworkReply>
#include <QPointer>

#include <QtLocation/private/qgeotiledmapreply_p.h>

class MapRequestQueue;

/**
 * The answer to one tile request that goes over HTTP, or an empty tile.
 *
 * Without a network reply the tile reply is finished at once, without data
 * and without error, and is registered nowhere: an empty tile. With one it
 * registers itself in the fetcher's request queue and reports the network
 * reply's outcome: the body as the tile's image data when it is an image of
 * at most the given side (TileImageCheck), CommunicationError with the
 * network's text when the transfer failed or the body is no such image, and a
 * finished reply without data and without error when the request was
 * cancelled. It then leaves the queue and hands the network reply to deferred
 * deletion.
 *
 * Lives on the GUI thread, like the network replies of the shared manager.
 */
class QGeoMapReplyGenericOnlineMap : public QGeoTiledMapReply
{
    Q_OBJECT

public:
    /**
     * Takes over the outcome of @p reply (null for an empty tile) for the
     * tile @p spec, whose image may measure @p maxTileSide pixels a side.
     */
    QGeoMapReplyGenericOnlineMap(MapRequestQueue *queue, QNetworkReply *reply, const QGeoTileSpec &spec,
                                 int maxTileSide, QObject *parent = nullptr);
    ~QGeoMapReplyGenericOnlineMap() override;

    /// Aborts the network reply while it is alive; its error handler finishes this reply.
    void abort() override;

    /// The network reply while it is alive and its outcome is not handled, else null.
    QNetworkReply *networkReply() const;

private Q_SLOTS:
    void networkReplyFinished();
    void networkReplyError(QNetworkReply::NetworkError error);

private:
    /// Leaves the queue, marks this reply finished and lets the network reply go.
    void finish();

    QPointer<MapRequestQueue> m_requestQueue;
    QPointer<QNetworkReply> m_networkReply;
    int m_maxTileSide;
};
