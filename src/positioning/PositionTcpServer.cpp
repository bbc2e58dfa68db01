#include "PositionTcpServer.h"

#include "PositionRequest.h"
#include "WebserverPositionSource.h"

#include <QTcpSocket>
#include <QTimer>

PositionTcpServer::PositionTcpServer(WebserverPositionSource *source, QObject *parent)
    : QTcpServer(parent)
    , m_source(source)
{
}

bool PositionTcpServer::startServer(const QHostAddress &address, quint16 port)
{
    return listen(address, port);
}

void PositionTcpServer::setIdleTimeout(int msec)
{
    m_idleTimeout = msec;
}

void PositionTcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    if (findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly).size() > maxConnections) {
        cutOff(socket);
        return;
    }
    connect(socket, &QTcpSocket::readyRead, this, &PositionTcpServer::readClientData);
    connect(socket, &QTcpSocket::disconnected, this, &PositionTcpServer::discardClient);

    auto *idleTimer = new QTimer(socket);
    idleTimer->setSingleShot(true);
    idleTimer->setInterval(m_idleTimeout);
    connect(idleTimer, &QTimer::timeout, socket, [socket] { cutOff(socket); });
    idleTimer->start();
}

void PositionTcpServer::readClientData()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    restartIdleTimer(socket);
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(maxRequestLineLength + 1);
        if (!line.endsWith('\n') || line.size() > maxRequestLineLength) {
            cutOff(socket);
            return;
        }
        const PositionRequest request = PositionRequest::fromRequestLine(line);
        if (request.outcome() == PositionRequest::NotAGetRequest)
            continue;
        if (request.outcome() == PositionRequest::Accepted)
            m_source->setNewPosition(request.position());
        answer(socket, request.reply());
        return;
    }
    if (socket->bytesAvailable() >= maxRequestLineLength)
        cutOff(socket);
}

void PositionTcpServer::discardClient()
{
    if (QObject *socket = sender())
        socket->deleteLater();
}

void PositionTcpServer::answer(QTcpSocket *socket, const QByteArray &reply)
{
    socket->write(reply);
    // Sends what is pending, then disconnects: discardClient() follows.
    socket->close();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

void PositionTcpServer::cutOff(QTcpSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}

void PositionTcpServer::restartIdleTimer(QTcpSocket *socket)
{
    if (auto *idleTimer = socket->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
        idleTimer->start();
}
