/*
 * Accepts connections, reads each one line by line until its request is complete, hands an
 * accepted position to the source and closes after the reply. m_clients holds just the connections
 * still waiting for their request: an entry is made on accept and removed by complete(), answer()
 * or cutOff(). A socket without an entry is finished, so its further bytes are ignored and it
 * cannot be displaced. Sockets are children of the server and are deleted later, as most of this
 * code runs inside their signals or those of their timers.
 */
#include "PositionTcpServer.h"

#include "WebserverPositionSource.h"

#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace {

/// A single-shot timer of @p socket that cuts it off after @p msec.
QTimer *newTimer(QTcpSocket *socket, int msec, const std::function<void()> &cutOff)
{
    // As a child of the socket the timer goes with it, so it cannot fire for a deleted socket.
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    timer->setInterval(msec);
    QObject::connect(timer, &QTimer::timeout, socket, cutOff);
    timer->start();
    return timer;
}

bool isEmptyLine(const QByteArray &line)
{
    return line == "\n" || line == "\r\n";
}

} // namespace

PositionTcpServer::PositionTcpServer(WebserverPositionSource *source, QObject *parent)
    : QTcpServer(parent)
    , m_source(source)
{
}

bool PositionTcpServer::startServer(const QHostAddress &address, quint16 port)
{
    return listen(address, port);
}

// Applies to connections accepted from now on; timers already running keep their interval.
void PositionTcpServer::setIdleTimeout(int msec)
{
    m_idleTimeout = msec;
}

void PositionTcpServer::setRequestDeadline(int msec)
{
    m_requestDeadline = msec;
}

void PositionTcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // The new socket is counted here, so the 33rd child is the first over the limit. Answered
    // sockets count until they are deleted. The new one has no entry in m_clients yet and cannot
    // be picked for displacement itself.
    if (findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly).size() > maxConnections
        && !displaceOldestClient()) {
        cutOff(socket);
        return;
    }
    connect(socket, &QTcpSocket::readyRead, this, &PositionTcpServer::readClientData);
    connect(socket, &QTcpSocket::disconnected, this, &PositionTcpServer::discardClient);
    connect(socket, &QObject::destroyed, this, [this, socket] { m_clients.remove(socket); });

    Client client;
    client.number = ++m_accepted;
    const auto end = [this, socket] { cutOff(socket); };
    client.idleTimer = newTimer(socket, m_idleTimeout, end);
    // The idle timer restarts with every byte: only a deadline ends a client that trickles.
    newTimer(socket, m_requestDeadline, end);
    m_clients.insert(socket, client);
}

void PositionTcpServer::readClientData()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    const auto client = m_clients.find(socket);
    if (!socket || client == m_clients.end())
        return;
    client->idleTimer->start();
    while (socket->canReadLine()) {
        // The extra byte lets takeLine() tell a line over the limit from one exactly at it. After
        // false the entry is gone and the iterator is invalid, so the loop must not go on.
        if (!takeLine(socket, *client, socket->readLine(maxRequestLineLength + 1)))
            return;
    }
    // What is left has no line feed: with 8192 bytes waiting, the line would be at least 8193
    // long.
    if (socket->bytesAvailable() >= maxRequestLineLength)
        cutOff(socket);
}

bool PositionTcpServer::takeLine(QTcpSocket *socket, Client &client, const QByteArray &line)
{
    client.headLength += line.size();
    // The head limit counts once a GET line is stored: after one of 100 bytes, 32668 remain for
    // the headers and the empty line.
    if (!line.endsWith('\n') || line.size() > maxRequestLineLength
        || (client.request && client.headLength > maxRequestHeadLength)) {
        cutOff(socket);
        return false;
    }
    if (!client.request) {
        const PositionRequest request = PositionRequest::fromRequestLine(line);
        // Lines of other requests are skipped; the head's length counts from the GET line.
        client.headLength = line.size();
        if (request.outcome() == PositionRequest::NotAGetRequest)
            return true;
        if (!PositionRequest::hasHeaders(line)) {
            complete(socket, request);
            return false;
        }
        // A failed request waits for its headers too, since one of them may turn the failure into
        // a refusal.
        client.request = request;
        return true;
    }
    if (isEmptyLine(line)) {
        // The conditional yields a copy, so the request outlives the entry that complete()
        // removes.
        complete(socket, client.fromWebPage ? PositionRequest::refusal() : *client.request);
        return false;
    }
    if (PositionRequest::isFromWebPage(line))
        client.fromWebPage = true;
    return true;
}

void PositionTcpServer::complete(QTcpSocket *socket, const PositionRequest &request)
{
    m_clients.remove(socket);
    if (request.outcome() == PositionRequest::Accepted)
        m_source->setNewPosition(request.position());
    answer(socket, request.reply());
}

bool PositionTcpServer::displaceOldestClient()
{
    QTcpSocket *oldest = nullptr;
    quint64 oldestNumber = 0;
    // The hash has no order of its own, so the lowest number is searched for. Closing waits until
    // after the loop because cutOff() changes the hash.
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        if (!oldest || it->number < oldestNumber) {
            oldest = it.key();
            oldestNumber = it->number;
        }
    }
    if (!oldest)
        return false;
    cutOff(oldest);
    return true;
}

void PositionTcpServer::discardClient()
{
    // The socket is still emitting its signal here, so it cannot be deleted directly.
    if (QObject *socket = sender())
        socket->deleteLater();
}

void PositionTcpServer::answer(QTcpSocket *socket, const QByteArray &reply)
{
    m_clients.remove(socket);
    // The timers keep running, so a peer that does not take the reply is still cut off at the
    // deadline.
    socket->write(reply);
    // Sends what is pending, then disconnects: discardClient() follows.
    socket->close();
    // A socket already disconnected may emit no further signal to bring discardClient() in. Asking
    // twice for deletion does no harm.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

void PositionTcpServer::cutOff(QTcpSocket *socket)
{
    m_clients.remove(socket);
    socket->abort();
    // Needed besides discardClient(), which is not connected yet when incomingConnection() turns a
    // socket away.
    socket->deleteLater();
}
