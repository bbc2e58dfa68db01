#pragma once

#include <QHostAddress>
#include <QTcpServer>

class QTcpSocket;
class WebserverPositionSource;

/**
 * The TCP server of the HTTP position protocol (PositionRequest): each
 * accepted GET request line is answered and its position handed to the
 * source; the server then closes the connection.
 *
 * Every complete line a client sends is handled in order, so a GET behind
 * another line in the same packet is answered too. A client is cut off when
 * it sends a line longer than maxRequestLineLength bytes or stays silent for
 * the idle timeout (30 s), whatever it sent before; beyond maxConnections
 * open connections a new one is closed at once. Everything runs on the
 * thread of the server, the GUI thread.
 */
class PositionTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    /// The longest request line taken, its line end included.
    static constexpr int maxRequestLineLength = 8192;
    /// The most connections open at a time.
    static constexpr int maxConnections = 32;

    /// @p source receives the positions; it is not owned.
    explicit PositionTcpServer(WebserverPositionSource *source, QObject *parent = nullptr);

    /// Listens on @p address at @p port; whether that worked.
    bool startServer(const QHostAddress &address, quint16 port);
    /// How long, in milliseconds, a connection may stay silent before it is cut off.
    void setIdleTimeout(int msec);

protected:
    void incomingConnection(qintptr handle) override;

private Q_SLOTS:
    /// Handles every complete line the sending socket holds.
    void readClientData();
    /// Hands the sending socket to deferred deletion.
    void discardClient();

private:
    /// Sends @p reply and closes the connection.
    static void answer(QTcpSocket *socket, const QByteArray &reply);
    /// Closes the connection at once, without a reply.
    static void cutOff(QTcpSocket *socket);
    static void restartIdleTimer(QTcpSocket *socket);

    WebserverPositionSource *m_source;
    int m_idleTimeout = 30000;
};
