#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

/**
 * Keeps to one running program per user: two would share the database and
 * the settings store, which each rewrites whole.
 *
 * The first start holds a lock file and listens on a local socket, both in
 * the user's runtime folder, the socket open to the same user only. A later
 * start finds the lock taken, hands its requests (files and links) to the
 * running program over the socket and ends. When the owner of the lock has
 * gone meanwhile (it ended, or died without removing its socket), the later
 * start takes the lock and the socket over and becomes the running program;
 * when the owner still runs but does not answer, the later start can name
 * it (blockingProcessId()). A message is the request list as
 * a QDataStream of a QStringList behind its length; the receiver refuses
 * messages above maxMessageBytes and connections that stay incomplete, and
 * answers a whole message with one byte.
 */
class RunningInstance : public QObject
{
    Q_OBJECT

public:
    /// The outcome of handOver().
    enum HandOver {
        NotRunning, ///< this start is the first, or its predecessor has gone: call listen()
        HandedOver, ///< the running program took the requests
        NoAnswer, ///< a program holds the lock but took nothing
    };

    /// The most bytes a message may have.
    static constexpr int maxMessageBytes = 256 * 1024;

    /**
     * For the lock and socket at @p path plus ".lock" and ".socket"; by
     * default "ombrelin" in the user's runtime folder.
     */
    explicit RunningInstance(const QString &path = defaultPath(), QObject *parent = nullptr);
    ~RunningInstance() override;

    static QString defaultPath();

    /**
     * Takes the lock, or hands @p requests to the program that holds it,
     * waiting at most @p timeoutMs for its answer. A holder that ends within
     * that time leaves the lock to this start (NotRunning).
     */
    HandOver handOver(const QStringList &requests, int timeoutMs = 5000);
    /// The process that holds the lock and gave no answer, after handOver() gave NoAnswer; 0 when unknown.
    qint64 blockingProcessId() const;
    /// Listens for later starts; false when the socket cannot be made. Call after handOver() gave NotRunning.
    bool listen();

Q_SIGNALS:
    /// A later start handed over @p requests.
    void requestsReceived(const QStringList &requests);

private:
    /// The lock's holder gave no answer: takes the lock when it has gone, else notes who it is.
    HandOver noAnswer();
    void takeConnection(QLocalSocket *socket);
    void readMessage(QLocalSocket *socket);

    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    qint64 m_blockingProcessId = 0;
};
