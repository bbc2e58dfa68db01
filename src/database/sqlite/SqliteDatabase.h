#pragma once

#include <QString>

#include <sqlite3.h>

namespace sqlite {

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
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    /// Opens the file at @p path with @p flags through the file system named
    /// @p vfsName (SQLite's default one when null), closing any open file first.
    /// On failure the connection stays closed.
    void open(const QString &path, int flags = DefaultOpenFlags, const char *vfsName = nullptr);
    /**
     * Opens a file that comes from outside, such as a user's tile or overlay
     * file, for reading only: a missing file is never created, and the file's
     * own schema gets no say over what our statements do. Its views and
     * triggers may call only SQL functions marked innocuous and its schema may
     * not be written (SQLite's defensive mode, trusted_schema and query_only).
     * Throws like open(); on failure the connection stays closed.
     */
    void openUntrusted(const QString &path);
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

    /// The SQLite handle, or null while closed.
    sqlite3 *handle() const;
    /// Throws SqliteException when no file is open.
    void ensureOpen() const;
    /// Throws the SqliteException that describes the connection's last error.
    [[noreturn]] void throwLastError() const;

private:
    sqlite3 *m_handle = nullptr;
};

} // namespace sqlite
