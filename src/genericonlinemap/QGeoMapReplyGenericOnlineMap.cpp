/*
 * Turns the outcome of one HTTP transfer into a finished tile reply. The constructor ties the
 * network reply to two slots, one for completion and one for errors; whichever handles the outcome
 * first ends in finish(), which lets the network reply go. A null m_networkReply therefore means
 * nothing is left to handle, and the slots, abort() and the destructor test for it.
 */
#include "QGeoMapReplyGenericOnlineMap.h"

#include "MapRequestQueue.h"
#include "TileImageCheck.h"

QGeoMapReplyGenericOnlineMap::QGeoMapReplyGenericOnlineMap(MapRequestQueue *queue, QNetworkReply *reply,
                                                           const QGeoTileSpec &spec, int maxTileSide,
                                                           QObject *parent)
    : QGeoTiledMapReply(spec, parent)
    , m_requestQueue(queue)
    , m_networkReply(reply)
    , m_maxTileSide(maxTileSide)
{
    if (!reply) {
        setFinished(true);
        return;
    }
    if (m_requestQueue)
        m_requestQueue->addItem(this);
    connect(reply, &QNetworkReply::finished, this, &QGeoMapReplyGenericOnlineMap::networkReplyFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &QGeoMapReplyGenericOnlineMap::networkReplyError);
}

QGeoMapReplyGenericOnlineMap::~QGeoMapReplyGenericOnlineMap()
{
    // Qt Location may delete a reply whose outcome never came; the queue must not keep it.
    if (m_networkReply) {
        m_networkReply->disconnect(this);
        m_networkReply->deleteLater();
        if (m_requestQueue)
            m_requestQueue->removeItem(this);
    }
}

void QGeoMapReplyGenericOnlineMap::abort()
{
    if (m_networkReply)
        m_networkReply->abort();
}

QNetworkReply *QGeoMapReplyGenericOnlineMap::networkReply() const
{
    return m_networkReply.data();
}

void QGeoMapReplyGenericOnlineMap::networkReplyFinished()
{
    // A failed transfer signals errorOccurred before finished, so networkReplyError() deals with
    // it; going on here would treat an error body as a tile.
    if (!m_networkReply || m_networkReply->error() != QNetworkReply::NoError)
        return;

    const QByteArray bytes = m_networkReply->readAll();
    // A server may answer 200 with an error page, or with an image bomb; only a
    // tile image may reach the caches.
    if (TileImageCheck::isImage(bytes, m_maxTileSide))
        setMapImageData(bytes);
    else
        setError(QGeoTiledMapReply::CommunicationError,
                 QStringLiteral("The server sent no image for ") + m_networkReply->url().toString());
    finish();
}

void QGeoMapReplyGenericOnlineMap::networkReplyError(QNetworkReply::NetworkError error)
{
    if (!m_networkReply)
        return;
    // A cancelled request sets no error but still needs finish(), or it would stay in the queue
    // unfinished.
    if (error != QNetworkReply::OperationCanceledError)
        setError(QGeoTiledMapReply::CommunicationError, m_networkReply->errorString());
    finish();
}

void QGeoMapReplyGenericOnlineMap::finish()
{
    if (m_requestQueue)
        m_requestQueue->removeItem(this);
    setFinished(true);
    QNetworkReply *reply = m_networkReply.data();
    // Clearing the pointer marks the outcome as handled, so the destructor does not repeat the
    // queue removal and the deferred deletion.
    m_networkReply.clear();
    reply->disconnect(this);
    reply->deleteLater();
}
