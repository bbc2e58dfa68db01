#pragma once

#include "BusyMachine.h"

#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteException.h"

#include <QProcess>
#include <QString>
#include <QTest>

/**
 * Another program holding a database file, as a user's database browser
 * does: the sqlite3 program in a transaction begun with "begin immediate;",
 * which keeps the file's write lock until release(). Meanwhile every write
 * of another connection waits for the lock as long as its busy timeout
 * (sqlite::SqliteDatabase::busyTimeout()) and then fails with "database is
 * locked"; reads go on.
 */
class DatabaseHold
{
public:
    /// Has the sqlite3 program take the write lock of the file at @p path; held() tells whether it did.
    explicit DatabaseHold(const QString &path)
        : m_path(path)
    {
        m_program.start(QStringLiteral(SQLITE3_PROGRAM), {path});
        if (!m_program.waitForStarted(BusyMachine::TimeoutMs))
            return;
        m_program.write("begin immediate;\n");
        m_held = QTest::qWaitFor([this] { return locked(); }, BusyMachine::TimeoutMs);
    }

    ~DatabaseHold() { release(); }

    DatabaseHold(const DatabaseHold &) = delete;
    DatabaseHold &operator=(const DatabaseHold &) = delete;

    /// Whether the program holds the lock.
    bool held() const { return m_held; }

    /// Ends the transaction without a change and the program; whether the lock is free again.
    bool release()
    {
        if (m_program.state() == QProcess::NotRunning)
            return !locked();
        m_program.write("rollback;\n.quit\n");
        m_program.closeWriteChannel();
        if (!m_program.waitForFinished(BusyMachine::TimeoutMs))
            m_program.kill();
        m_held = false;
        return QTest::qWaitFor([this] { return !locked(); }, BusyMachine::TimeoutMs);
    }

private:
    /// Whether a write of a connection of our own is refused as locked now.
    bool locked() const
    {
        try {
            sqlite::SqliteDatabase probe;
            probe.open(m_path);
            // At once: the probe asks, it does not wait.
            sqlite3_busy_timeout(probe.handle(), 0);
            probe.execute(QStringLiteral("BEGIN IMMEDIATE; ROLLBACK;"));
            return false;
        } catch (const sqlite::SqliteException &exception) {
            return (exception.resultCode() & 0xff) == SQLITE_BUSY;
        }
    }

    QString m_path;
    QProcess m_program;
    bool m_held = false;
};
