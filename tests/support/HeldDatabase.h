#pragma once

#include "BusyMachine.h"

#include <DatabaseManager.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

/**
 * Another program holding the database, as a database browser or a backup
 * may: a real sqlite3 process in a write transaction ("begin immediate;"),
 * so that every write of the program waits for the lock and fails once its
 * wait has passed, while reads go on. A reading hold (a transaction that has
 * read, as a browser showing a table has) lets the program's writes run up to
 * their commit, which waits for it; an exclusive hold ("begin exclusive;"),
 * as a program in the middle of writing has, makes reads wait and fail as
 * well.
 *
 * The hold lasts until release(), or, when a length is given, until the
 * sqlite3 process ends it by its own clock: a test whose thread waits inside
 * the program (the end's last writes, say) cannot let go in time itself.
 */
class HeldDatabase
{
public:
    enum class Hold {
        /// A write transaction: every write waits.
        Writing,
        /// A read transaction: every commit waits.
        Reading,
        /// An exclusive transaction: every read and write waits.
        Everything,
    };

    /// Holds the database file at @p path; isHeld() tells whether the hold began.
    explicit HeldDatabase(const QString &path, std::chrono::milliseconds length = std::chrono::milliseconds(0),
                          Hold hold = Hold::Writing)
    {
        // It waits for its lock while the program writes, as another program would.
        m_sqlite3.start(QStringLiteral(SQLITE3_PROGRAM),
                        {QStringLiteral("-bail"), QStringLiteral("-cmd"),
                         QStringLiteral(".timeout %1").arg(BusyMachine::TimeoutMs), path});
        if (!m_sqlite3.waitForStarted(BusyMachine::TimeoutMs))
            return;
        QByteArray script = hold == Hold::Writing ? "begin immediate;\n"
            : hold == Hold::Everything            ? "begin exclusive;\n"
                                                  : "begin;\nselect count(*) > 0 from sqlite_master;\n";
        script += "select 'held';\n";
        if (length.count() > 0) {
            script += ".shell sleep " + QByteArray::number(double(length.count()) / 1000.0, 'f', 3) + "\n";
            script += "commit;\n.quit\n";
        }
        m_sqlite3.write(script);
        m_timed = length.count() > 0;
        if (m_timed)
            m_sqlite3.closeWriteChannel();
        // The answer comes once the transaction holds the lock.
        QByteArray answer;
        const QDeadlineTimer deadline(BusyMachine::TimeoutMs);
        while (!answer.contains("held\n") && !deadline.hasExpired() && m_sqlite3.state() == QProcess::Running) {
            m_sqlite3.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            answer += m_sqlite3.readAllStandardOutput();
        }
        m_held = answer.contains("held\n");
    }

    ~HeldDatabase() { release(); }

    HeldDatabase(const HeldDatabase &) = delete;
    HeldDatabase &operator=(const HeldDatabase &) = delete;

    bool isHeld() const { return m_held; }

    /// Ends the hold, committing nothing, and waits until the process has gone; whether it went by itself.
    bool release()
    {
        if (m_sqlite3.state() == QProcess::NotRunning)
            return true;
        if (!m_timed) {
            m_sqlite3.write("commit;\n.quit\n");
            m_sqlite3.closeWriteChannel();
        }
        if (m_sqlite3.waitForFinished(BusyMachine::TimeoutMs))
            return true;
        m_sqlite3.kill();
        m_sqlite3.waitForFinished(BusyMachine::TimeoutMs);
        return false;
    }

    /// Whether a hold of a given length has ended by itself within @p timeoutMs.
    bool waitForEnd(int timeoutMs) { return m_sqlite3.state() == QProcess::NotRunning || m_sqlite3.waitForFinished(timeoutMs); }

private:
    QProcess m_sqlite3;
    bool m_held = false;
    /// The process ends the hold by itself; its input is closed.
    bool m_timed = false;
};

/**
 * The database's lock waits of DatabaseManager::setLockWaits() for the
 * lifetime of this object, the earlier ones again afterwards: a test of a
 * held database need not wait the program's seconds for each refusal.
 */
class LockWaitsForTest
{
public:
    /// The window's thread keeps its wait unless @p window is given.
    LockWaitsForTest(std::chrono::milliseconds running, std::chrono::milliseconds ending,
                     std::optional<std::chrono::milliseconds> window = std::nullopt)
        : m_before(DatabaseManager::lockWaits())
    {
        DatabaseManager::LockWaits waits = m_before;
        waits.running = running;
        waits.ending = ending;
        if (window)
            waits.window = *window;
        DatabaseManager::setLockWaits(waits);
    }
    ~LockWaitsForTest() { DatabaseManager::setLockWaits(m_before); }

    LockWaitsForTest(const LockWaitsForTest &) = delete;
    LockWaitsForTest &operator=(const LockWaitsForTest &) = delete;

private:
    DatabaseManager::LockWaits m_before;
};
