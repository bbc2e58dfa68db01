#pragma once

#include <QString>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>

namespace sqlite {

/**
 * What ends a statement on a file from outside before it has run to its end.
 * A file can make any query endless (a recursive view whose rows never
 * repeat, an expensive generated column): SQLite checks both limits every
 * few thousand of its instructions and ends the statement with
 * SQLITE_INTERRUPT.
 */
struct StatementLimits
{
    /// The longest one statement may take, from its first step to its last.
    std::chrono::milliseconds timeLimit = std::chrono::seconds(30);
    /// Asked on the statement's thread while it runs; true ends it at once.
    std::function<bool()> stopRequested;
};

/// One connection to an SQLite database file.
///
/// Every failing call throws SqliteException; calls on a closed connection fail
/// with SQLITE_MISUSE. Extended result codes are turned on for every
/// connection. The connection is closed when the object is destroyed.
class SqliteDatabase
{
public:
    /// Read-write, creating a missing file, in SQLite's serialised threading mode.
    static constexpr int DefaultOpenFlags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;

    /// A closed connection.
    SqliteDatabase();
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    /// How long a statement waits for a lock that another connection holds
    /// before it fails: other programs (a database browser, a backup) may
    /// read the file at any moment, and a write that failed at once would lose
    /// what it was storing.
    static constexpr std::chrono::milliseconds defaultBusyTimeout = std::chrono::seconds(5);
    /// The wait for a lock of the connections opened from now on; defaultBusyTimeout unless set.
    static std::chrono::milliseconds busyTimeout();
    /// Sets busyTimeout(): a test of a database that another program holds
    /// need not wait the whole time for each refused write. Any thread.
    static void setBusyTimeout(std::chrono::milliseconds timeout);

    /// Opens the file at @p path with @p flags through the file system named
    /// @p vfsName (SQLite's default one when null), closing any open file first.
    /// A path that names something other than a regular file (a FIFO, a
    /// device, a folder) is refused. A lock held elsewhere is waited for up
    /// to busyTimeout(). On failure the connection stays closed.
    void open(const QString &path, int flags = DefaultOpenFlags, const char *vfsName = nullptr);
    /**
     * Opens a file that comes from outside, such as a user's tile or overlay
     * file, for reading only: a missing file is never created, only a regular
     * file is opened (never a FIFO or a device, which would block), and the
     * file's own schema gets no say over what our statements do. Its views
     * and triggers may call only SQL functions marked innocuous and its schema
     * may not be written (SQLite's defensive mode, trusted_schema and
     * query_only). Every statement runs under @p limits, and ends when the
     * process ends (stopUntrustedStatements()). Throws like open(); on
     * failure the connection stays closed.
     */
    void openUntrusted(const QString &path, const StatementLimits &limits = StatementLimits());
    /**
     * Ends every statement on a file from outside at once, those running now
     * and those started later: the process is ending, and no reader of such a
     * file may keep it waiting. It cannot be undone. Any thread.
     */
    static void stopUntrustedStatements();
    /// Closes the file; statements still alive keep it open until they are freed.
    void close();
    /// Whether a file is open.
    bool isOpen() const;

    /// Runs @p sql, one or more statements without bound values and without rows.
    void execute(const QString &sql);

    /// Starts a transaction ("BEGIN;").
    void beginTransaction();
    /// Commits the running transaction ("COMMIT;").
    void commitTransaction();
    /// Rolls the running transaction back ("ROLLBACK;").
    void rollbackTransaction();
    /// Whether a transaction is running, that is the connection is not in
    /// autocommit mode.
    bool inTransaction() const;

    /// Copies the whole main database of this connection, page by page, into
    /// the main database of @p destination, replacing its content (SQLite's
    /// online backup in one step). The copy is consistent as long as no other
    /// user of this connection writes meanwhile.
    void backupTo(SqliteDatabase &destination) const;

    /// Row id of the last row inserted through this connection.
    qint64 lastInsertRowId() const;
    /// Rows that the last INSERT, UPDATE or DELETE through this connection changed.
    int changes() const;

    /// The SQLite handle, or null while closed.
    sqlite3 *handle() const;
    /// Throws SqliteException when no file is open.
    void ensureOpen() const;
    /// Throws the SqliteException that describes the connection's last error.
    [[noreturn]] void throwLastError() const;

    using Deadline = std::chrono::steady_clock::time_point;
    /// The deadline of a statement of this connection that begins now: never for a trusted file.
    Deadline newDeadline() const;
    /// The statement about to run on this connection ends at @p deadline; its thread only.
    void runUntil(Deadline deadline);

private:
    /// What ends the statements of a connection to a file from outside.
    struct Watch;
    static int onProgress(void *watch);

    sqlite3 *m_handle = nullptr;
    std::unique_ptr<Watch> m_watch;
};

} // namespace sqlite
