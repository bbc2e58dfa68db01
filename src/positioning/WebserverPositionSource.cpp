/*
 * Turns the positions a TCP server hands over into Qt position updates. startUpdates() opens the
 * server on the address and port given at construction, and stopUpdates() closes it; the server
 * delivers through setNewPosition(). A failure to listen stays in m_error until a later start
 * succeeds.
 */
#include "WebserverPositionSource.h"

#include "PositionTcpServer.h"

#include <QtDebug>

WebserverPositionSource::WebserverPositionSource(int port, QObject *parent, const QHostAddress &address)
    : QGeoPositionInfoSource(parent)
    , m_server(new PositionTcpServer(this, this))
    , m_address(address)
    , m_port(quint16(port))
{
}

void WebserverPositionSource::setUpdateInterval(int msec)
{
    qWarning("WebserverPositionSource::setUpdateInterval not supported %d", msec);
}

QGeoPositionInfo WebserverPositionSource::lastKnownPosition(bool) const
{
    return m_lastPosition;
}

QGeoPositionInfoSource::PositioningMethods WebserverPositionSource::supportedPositioningMethods() const
{
    return AllPositioningMethods;
}

int WebserverPositionSource::minimumUpdateInterval() const
{
    return 1000;
}

QGeoPositionInfoSource::Error WebserverPositionSource::error() const
{
    return m_error;
}

void WebserverPositionSource::setNewPosition(const QGeoPositionInfo &info)
{
    // Stored before the signal, so a slot that asks for lastKnownPosition() already gets this one.
    m_lastPosition = info;
    Q_EMIT positionUpdated(info);
}

void WebserverPositionSource::startUpdates()
{
    // A repeated start leaves the running server alone.
    if (m_server->isListening())
        return;
    if (m_server->startServer(m_address, m_port)) {
        m_error = NoError;
        return;
    }
    qWarning().noquote() << QStringLiteral("WebserverPositionSource: cannot listen on %1 port %2:")
                                .arg(m_address.toString())
                                .arg(m_port)
                         << m_server->errorString();
    m_error = AccessError;
    // With this source as the context object, the queued call is dropped if the source is
    // destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT QGeoPositionInfoSource::error(AccessError); }, Qt::QueuedConnection);
}

void WebserverPositionSource::stopUpdates()
{
    if (m_server->isListening())
        m_server->close();
}

void WebserverPositionSource::requestUpdate(int)
{
}
