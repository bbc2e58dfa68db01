#pragma once

#include "PositionRequest.h"

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>

#include <optional>

class QTcpSocket;
class QTimer;
class WebserverPositionSource;

/**
 * The TCP server of the HTTP position protocol (PositionRequest): each
 * accepted GET request is answered and its position handed to the source;
 * the server then closes the connection.
 *
 * A GET line with an HTTP version is answered once its header block has
 * ended with an empty line; the headers are read for one purpose only: a
 * request that a web page made the browser send (PositionRequest::
 * isFromWebPage()) gets the refusal and gives no position, so that no page
 * open in the user's browser can post positions into a recording. A GET
 * line without a version has no headers and is answered at once. Lines
 * before the GET line (other methods) are skipped.
 *
 * A client is cut off when it sends a line longer than maxRequestLineLength
 * bytes or a request head (lines up to the empty one) longer than
 * maxRequestHeadLength, stays silent for the idle timeout (30 s), or has not
 * completed its request within the request deadline (10 s from accept),
 * however steadily it sends. At most maxConnections connections are open: a
 * new one beyond them displaces the connection open longest whose request is
 * not complete yet (or is closed at once when every request is complete), so
 * that slow clients cannot keep a sender out. Everything runs on the thread
 * of the server, the GUI thread.
 */
class PositionTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    /// The longest request line or header line taken, its line end included.
    static constexpr int maxRequestLineLength = 8192;
    /// The longest request head taken: the request line, the header lines and the empty line.
    static constexpr int maxRequestHeadLength = 4 * maxRequestLineLength;
    /// The most connections open at a time.
    static constexpr int maxConnections = 32;

    /// @p source receives the positions; it is not owned.
    explicit PositionTcpServer(WebserverPositionSource *source, QObject *parent = nullptr);

    /// Listens on @p address at @p port; whether that worked.
    bool startServer(const QHostAddress &address, quint16 port);
    /// How long, in milliseconds, a connection may stay silent before it is cut off.
    void setIdleTimeout(int msec);
    /// How long, in milliseconds from accept, a connection has to complete its request.
    void setRequestDeadline(int msec);

protected:
    void incomingConnection(qintptr handle) override;

private Q_SLOTS:
    /// Handles every complete line the sending socket holds.
    void readClientData();
    /// Hands the sending socket to deferred deletion.
    void discardClient();

private:
    /// A connection whose request is not complete yet.
    struct Client
    {
        /// The order of acceptance: the lowest is open longest.
        quint64 number = 0;
        QTimer *idleTimer = nullptr;
        /// The bytes of the request head read so far.
        int headLength = 0;
        /// The GET request whose headers are being read.
        std::optional<PositionRequest> request;
        /// Whether a header showed that a web page sent the request.
        bool fromWebPage = false;
    };

    /// Handles one line of @p socket's request; false once the connection is answered or cut off.
    bool takeLine(QTcpSocket *socket, Client &client, const QByteArray &line);
    /// Hands the position of @p request to the source when it has one, then answers and closes.
    void complete(QTcpSocket *socket, const PositionRequest &request);
    /// Closes the waiting connection open longest; false when none is waiting.
    bool displaceOldestClient();
    /// Sends @p reply and closes the connection.
    void answer(QTcpSocket *socket, const QByteArray &reply);
    /// Closes the connection at once, without a reply.
    void cutOff(QTcpSocket *socket);

    WebserverPositionSource *m_source;
    int m_idleTimeout = 30000;
    int m_requestDeadline = 10000;
    quint64 m_accepted = 0;
    QHash<QTcpSocket *, Client> m_clients;
};
