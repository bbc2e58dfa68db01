#include "sqlite/SqliteDatabase.h"

#include "sqlite/SqliteException.h"

#include <MFRegularFile.h>

#include <QFileInfo>

#include <atomic>

namespace sqlite {

namespace {

/// SQLite asks whether to go on after this many of its instructions.
constexpr int progressInterval = 1000;

/// Set once, when the process ends: every statement on a file from outside ends.
std::atomic<bool> untrustedStopped{false};

/// The wait for a lock of new connections, in milliseconds.
std::atomic<qint64> lockWait{SqliteDatabase::defaultBusyTimeout.count()};

/// A refusal of @p path before SQLite sees it, in the form of SQLite's own.
[[noreturn]] void refuse(const QString &path, const QString &reason)
{
    throw SqliteException(QStringLiteral("unable to open database file %1: %2").arg(path, reason), SQLITE_CANTOPEN);
}

} // namespace

struct SqliteDatabase::Watch
{
    /// Why the last statement was ended.
    enum class Reason { None, TimeLimit, Stopped, ProcessEnd };

    StatementLimits limits;
    /// The deadline of the statement that runs now.
    Deadline deadline = Deadline::max();
    Reason reason = Reason::None;
};

SqliteDatabase::SqliteDatabase() = default;

std::chrono::milliseconds SqliteDatabase::busyTimeout()
{
    return std::chrono::milliseconds(lockWait.load());
}

void SqliteDatabase::setBusyTimeout(std::chrono::milliseconds timeout)
{
    lockWait.store(timeout.count());
}

SqliteDatabase::~SqliteDatabase()
{
    close();
}

void SqliteDatabase::open(const QString &path, int flags, const char *vfsName)
{
    close();
    QString reason;
    // SQLite would wait on a FIFO, read a device for ever or fail obscurely on a folder.
    if (QFileInfo::exists(path) && !MFRegularFile::check(path, &reason))
        refuse(path, reason);
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, vfsName);
    if (rc != SQLITE_OK) {
        // SQLite hands out a handle even when opening fails; it only carries the error.
        const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                                       : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = handle ? sqlite3_extended_errcode(handle) : rc;
        sqlite3_close_v2(handle);
        throw SqliteException(message, code);
    }
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, static_cast<int>(busyTimeout().count()));
    m_handle = handle;
}

void SqliteDatabase::openUntrusted(const QString &path, const StatementLimits &limits)
{
    // The default flags would create a missing file: read-only is given explicitly.
    open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX);
    m_watch = std::make_unique<Watch>();
    m_watch->limits = limits;
    sqlite3_progress_handler(m_handle, progressInterval, &SqliteDatabase::onProgress, m_watch.get());
    try {
        if (sqlite3_db_config(m_handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK
            || sqlite3_db_config(m_handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK)
            throwLastError();
        execute(QStringLiteral("PRAGMA query_only = ON;"));
    } catch (...) {
        close();
        throw;
    }
}

void SqliteDatabase::stopUntrustedStatements()
{
    untrustedStopped.store(true);
}

int SqliteDatabase::onProgress(void *watch)
{
    auto *state = static_cast<Watch *>(watch);
    if (untrustedStopped.load(std::memory_order_relaxed))
        state->reason = Watch::Reason::ProcessEnd;
    else if (state->limits.stopRequested && state->limits.stopRequested())
        state->reason = Watch::Reason::Stopped;
    else if (std::chrono::steady_clock::now() > state->deadline)
        state->reason = Watch::Reason::TimeLimit;
    else
        return 0;
    // SQLite ends the statement with SQLITE_INTERRUPT.
    return 1;
}

SqliteDatabase::Deadline SqliteDatabase::newDeadline() const
{
    return m_watch ? std::chrono::steady_clock::now() + m_watch->limits.timeLimit : Deadline::max();
}

void SqliteDatabase::runUntil(Deadline deadline)
{
    if (m_watch) {
        m_watch->deadline = deadline;
        m_watch->reason = Watch::Reason::None;
    }
}

void SqliteDatabase::close()
{
    if (m_handle) {
        // A statement still alive keeps SQLite's side of the connection, not the watch.
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
    }
    m_watch.reset();
}

bool SqliteDatabase::isOpen() const
{
    return m_handle != nullptr;
}

void SqliteDatabase::execute(const QString &sql)
{
    ensureOpen();
    runUntil(newDeadline());
    if (sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throwLastError();
}

void SqliteDatabase::beginTransaction()
{
    execute(QStringLiteral("BEGIN;"));
}

void SqliteDatabase::commitTransaction()
{
    execute(QStringLiteral("COMMIT;"));
}

void SqliteDatabase::rollbackTransaction()
{
    execute(QStringLiteral("ROLLBACK;"));
}

bool SqliteDatabase::inTransaction() const
{
    return m_handle && !sqlite3_get_autocommit(m_handle);
}

void SqliteDatabase::backupTo(SqliteDatabase &destination) const
{
    ensureOpen();
    destination.ensureOpen();
    sqlite3_backup *backup = sqlite3_backup_init(destination.m_handle, "main", m_handle, "main");
    if (!backup)
        destination.throwLastError();
    const int stepResult = sqlite3_backup_step(backup, -1);
    // Finishing reports the first failure of the backup on the destination.
    if (sqlite3_backup_finish(backup) != SQLITE_OK)
        destination.throwLastError();
    if (stepResult != SQLITE_DONE)
        throw SqliteException(QString::fromUtf8(sqlite3_errstr(stepResult)), stepResult);
}

qint64 SqliteDatabase::lastInsertRowId() const
{
    ensureOpen();
    return sqlite3_last_insert_rowid(m_handle);
}

int SqliteDatabase::changes() const
{
    ensureOpen();
    return sqlite3_changes(m_handle);
}

sqlite3 *SqliteDatabase::handle() const
{
    return m_handle;
}

void SqliteDatabase::ensureOpen() const
{
    if (!m_handle)
        throw SqliteException(QStringLiteral("database is not open"), SQLITE_MISUSE);
}

void SqliteDatabase::throwLastError() const
{
    const int code = sqlite3_extended_errcode(m_handle);
    QString message = QString::fromUtf8(sqlite3_errmsg(m_handle));
    if (code == SQLITE_INTERRUPT && m_watch) {
        switch (m_watch->reason) {
        case Watch::Reason::TimeLimit:
            message = QStringLiteral("interrupted: the statement took longer than %1 ms")
                          .arg(m_watch->limits.timeLimit.count());
            break;
        case Watch::Reason::Stopped:
            message = QStringLiteral("interrupted: its reader was stopped");
            break;
        case Watch::Reason::ProcessEnd:
            message = QStringLiteral("interrupted: the program is ending");
            break;
        case Watch::Reason::None:
            break;
        }
    }
    throw SqliteException(message, code);
}

} // namespace sqlite
