#include "RunningInstance.h"

#include <CheckedStream.h>
#include <MFRegularFile.h>
#include <WholeFile.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtDebug>
#include <QtEndian>

namespace {

/// A connection that has not sent its whole message by then is dropped.
constexpr int connectionTimeoutMs = 5000;
constexpr char acknowledgement = 1;
constexpr QDataStream::Version streamVersion = QDataStream::Qt_5_15;
constexpr int headerBytes = sizeof(quint32);

QByteArray encode(const QStringList &requests)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    stream << requests;
    QByteArray message(headerBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), message.data());
    return message + payload;
}

/// The request list of @p payload; false for anything malformed.
bool decode(const QByteArray &payload, QStringList *requests)
{
    QDataStream stream(payload);
    stream.setVersion(streamVersion);
    return CheckedStream::readStringList(stream, *requests) && stream.atEnd();
}

/**
 * The process that the mark of an ending program at @p path names; 0 when
 * there is none. Only a regular file is read, and no more than a process id:
 * a FIFO of that name would hold the start for good.
 */
qint64 markedProcess(const QString &path)
{
    QFile mark(path);
    return MFRegularFile::open(mark) ? mark.read(32).trimmed().toLongLong() : 0;
}

} // namespace

RunningInstance::RunningInstance(const QString &path, QObject *parent)
    : QObject(parent)
    , m_socketPath(path + QStringLiteral(".socket"))
    , m_endingPath(path + QStringLiteral(".ending"))
    , m_lock(path + QStringLiteral(".lock"))
{
}

RunningInstance::~RunningInstance()
{
    if (!m_ending)
        return;
    // Its mark goes before the lock: a start that waits and finds it after the lock has gone knows that the
    // program did not end whole.
    if (markedProcess(m_endingPath) == QCoreApplication::applicationPid())
        QFile::remove(m_endingPath);
    m_lock.unlock();
}

QString RunningInstance::defaultPath()
{
    // The runtime folder belongs to the user alone (Qt makes sure of its rights).
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/ombrelin");
}

RunningInstance::HandOver RunningInstance::handOver(const QStringList &requests, int timeoutMs)
{
    // A lock left by a program that died is taken over.
    if (m_lock.tryLock(0))
        return NotRunning;
    if (holderIsEnding())
        return Ending;

    const QByteArray message = encode(requests);
    if (message.size() - headerBytes > maxMessageBytes) {
        qWarning("Too many files or links to hand to the running program.");
        return NoAnswer;
    }
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running program may still be on its way to listening, or gone.
    for (;;) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(qMax<qint64>(0, deadline.remainingTime()))))
            break;
        // A holder that has ended (or died) meanwhile leaves its lock to this start.
        if (m_lock.tryLock(0))
            return NotRunning;
        if (holderIsEnding())
            return Ending;
        if (deadline.hasExpired())
            return noAnswer();
        QThread::msleep(20);
    }
    socket.write(message);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(deadline.remainingTime()))) {
    }
    if (socket.waitForReadyRead(int(qMax<qint64>(0, deadline.remainingTime())))
        && socket.read(1) == QByteArray(1, acknowledgement))
        return HandedOver;
    // A holder that dropped the connection unanswered is on its way out: its
    // socket closes before its process is gone and the lock with it.
    while (socket.state() == QLocalSocket::UnconnectedState && !deadline.hasExpired()) {
        if (m_lock.tryLock(0))
            return NotRunning;
        // Or it ends, and has let this start go.
        if (holderIsEnding())
            return Ending;
        QThread::msleep(20);
    }
    return noAnswer();
}

RunningInstance::HandOver RunningInstance::noAnswer()
{
    // A holder that ended while it was asked no longer counts: its lock is
    // taken over here, and listen() replaces its socket.
    if (m_lock.tryLock(0))
        return NotRunning;
    if (holderIsEnding())
        return Ending;
    qint64 pid = 0;
    m_blockingProcessId = m_lock.getLockInfo(&pid, nullptr, nullptr) ? pid : 0;
    return NoAnswer;
}

bool RunningInstance::holderIsEnding()
{
    qint64 holder = 0;
    // A mark another owner left behind names a process that no longer holds the lock.
    if (!m_lock.getLockInfo(&holder, nullptr, nullptr) || holder <= 0 || markedProcess(m_endingPath) != holder)
        return false;
    m_blockingProcessId = holder;
    return true;
}

RunningInstance::HandOver RunningInstance::waitForEnd(const QStringList &requests, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    const qint64 ending = m_blockingProcessId;
    for (;;) {
        if (m_lock.tryLock(0)) {
            m_endedWhole = !(ending > 0 && markedProcess(m_endingPath) == ending);
            m_blockingProcessId = 0;
            return NotRunning;
        }
        // Another start took the lock once the ending program had gone: the running program now.
        if (!holderIsEnding()) {
            m_blockingProcessId = 0;
            return handOver(requests);
        }
        if (deadline.hasExpired())
            return Ending;
        QThread::msleep(50);
    }
}

void RunningInstance::announceEnd()
{
    if (!m_server || m_ending)
        return;
    // Written whole before anyone can miss the socket: a later start that
    // finds no one listening reads the mark.
    WholeFile mark(QFileInfo(m_endingPath).absolutePath());
    // Named by its place beside the lock; it goes with the lock.
    mark.setArrival(WholeFile::Arrival::Named);
    if (!mark.open(QIODevice::WriteOnly) || mark.write(QByteArray::number(QCoreApplication::applicationPid())) < 0
        || !mark.commitReplacing(m_endingPath)) {
        qWarning().noquote() << "Cannot tell later starts that the program ends:" << mark.errorString();
        return;
    }
    m_ending = true;
    m_server->close();
    for (QLocalSocket *socket : m_server->findChildren<QLocalSocket *>())
        socket->abort();
}

qint64 RunningInstance::blockingProcessId() const
{
    return m_blockingProcessId;
}

bool RunningInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever holds the lock owns the socket: one left behind by a crash goes,
    // and so does the mark of an ending program that is gone.
    QLocalServer::removeServer(m_socketPath);
    QFile::remove(m_endingPath);
    if (!m_server->listen(m_socketPath)) {
        qWarning().noquote() << "Cannot listen for later starts of the program:" << m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            takeConnection(socket);
    });
    return true;
}

void RunningInstance::takeConnection(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
    QTimer::singleShot(connectionTimeoutMs, socket, [socket] { socket->abort(); });
    readMessage(socket);
}

void RunningInstance::readMessage(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < headerBytes)
        return;
    const QByteArray header = socket->peek(headerBytes);
    const quint32 length = qFromBigEndian<quint32>(header.constData());
    if (length > quint32(maxMessageBytes)) {
        qWarning("Refusing an oversized message from a later start of the program.");
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < headerBytes + qint64(length))
        return;
    socket->read(headerBytes);
    const QByteArray payload = socket->read(length);

    QStringList requests;
    if (!decode(payload, &requests)) {
        qWarning("Refusing a malformed message from a later start of the program.");
        socket->abort();
        return;
    }
    socket->write(QByteArray(1, acknowledgement));
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT requestsReceived(requests);
}
