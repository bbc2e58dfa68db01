#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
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
 *
 * A program that ends stores its last work first, which may take as long as
 * the end waits for the database, and answers nothing meanwhile. So it says
 * that it ends (announceEnd()): it stops listening and leaves a mark beside
 * its lock that names it, and keeps the lock until it has gone. A later
 * start that finds the mark of the lock's owner waits for it
 * (waitForEnd()) and then becomes the running program itself, instead of
 * taking that silence for a program that hangs.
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
        Ending, ///< the program that holds the lock is ending: waitForEnd()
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
     * that time leaves the lock to this start (NotRunning); one that has
     * announced its end gives Ending. The default is long enough for a
     * holder on a machine kept busy by other work to turn to the request:
     * only a program that does not run at all is named as not answering.
     */
    HandOver handOver(const QStringList &requests, int timeoutMs = 20000);
    /// The process that holds the lock and gave no answer, after handOver() gave NoAnswer; 0 when unknown.
    qint64 blockingProcessId() const;
    /// Listens for later starts; false when the socket cannot be made. Call after handOver() gave NotRunning.
    bool listen();

    /**
     * After handOver() gave Ending: waits at most @p timeout until the ending
     * program has gone and takes its lock (NotRunning). When another start
     * became the running program meanwhile, hands @p requests to that one as
     * handOver() does. Ending when the program has not ended in time; its
     * process is then blockingProcessId().
     */
    HandOver waitForEnd(const QStringList &requests, std::chrono::milliseconds timeout);
    /**
     * After waitForEnd() gave NotRunning: whether the program waited for
     * ended whole, through its own end. False when it was killed, or ended
     * without its teardown, after it had announced its end.
     */
    bool endedWhole() const { return m_endedWhole; }

    /**
     * The program that listens ends: later starts no longer hand requests
     * over to it but wait until it has gone (waitForEnd()). Connections not
     * answered yet are dropped; they find the program ending. The lock stays
     * until this object goes.
     */
    void announceEnd();

Q_SIGNALS:
    /// A later start handed over @p requests.
    void requestsReceived(const QStringList &requests);

private:
    /// The lock's holder gave no answer: takes the lock when it has gone, else notes who it is and whether it ends.
    HandOver noAnswer();
    /// Whether the lock's holder has announced its end (announceEnd()); notes its process.
    bool holderIsEnding();
    void takeConnection(QLocalSocket *socket);
    void readMessage(QLocalSocket *socket);

    QString m_socketPath;
    /// The mark of a program that ends, naming its process.
    QString m_endingPath;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    qint64 m_blockingProcessId = 0;
    /// This program has announced its end.
    bool m_ending = false;
    /// The program waited for removed its mark before it let go of the lock.
    bool m_endedWhole = true;
};
