#pragma once

#include <QGeoPositionInfoSource>
#include <QHostAddress>

class PositionTcpServer;

/**
 * Positions that another device or program sends as HTTP GET requests, one
 * request per position (the protocol: PositionRequest).
 *
 * The source's server (PositionTcpServer) listens only while updates run,
 * from startUpdates() to stopUpdates(), by default on the loopback address;
 * a phone on the network needs the source made with QHostAddress::Any. Each
 * accepted request is emitted at once as positionUpdated(), without regard
 * to an update interval (the position manager filters itself).
 *
 * When listening fails (the port is taken, or needs rights) error() becomes
 * AccessError at once, and error(AccessError) follows from the event loop,
 * so that whoever started the updates has finished doing so.
 */
class WebserverPositionSource : public QGeoPositionInfoSource
{
    Q_OBJECT

public:
    /// A source for TCP port @p port on @p address; it does not listen yet.
    WebserverPositionSource(int port, QObject *parent = nullptr,
                            const QHostAddress &address = QHostAddress(QHostAddress::LocalHost));

    /// Not supported: logs a warning and keeps the interval as it was.
    void setUpdateInterval(int msec) override;
    /// The last position received, whatever the flag.
    QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
    PositioningMethods supportedPositioningMethods() const override;
    int minimumUpdateInterval() const override;
    Error error() const override;

    /// Stores @p info as the last position and emits positionUpdated(); the server calls it.
    void setNewPosition(const QGeoPositionInfo &info);

public Q_SLOTS:
    /// Listens, unless already listening.
    void startUpdates() override;
    /// Stops listening; connections already accepted run to their end.
    void stopUpdates() override;
    /// Does nothing: positions come when the other side sends them.
    void requestUpdate(int timeout = 0) override;

private:
    PositionTcpServer *m_server;
    QHostAddress m_address;
    quint16 m_port;
    QGeoPositionInfo m_lastPosition;
    Error m_error = NoError;
};
