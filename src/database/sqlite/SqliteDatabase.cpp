#include "sqlite/SqliteDatabase.h"

#include "sqlite/SqliteException.h"

namespace sqlite {

SqliteDatabase::~SqliteDatabase()
{
    close();
}

void SqliteDatabase::open(const QString &path, int flags, const char *vfsName)
{
    close();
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
    m_handle = handle;
}

void SqliteDatabase::openUntrusted(const QString &path)
{
    // The default flags would create a missing file: read-only is given explicitly.
    open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX);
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

void SqliteDatabase::close()
{
    if (m_handle) {
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
    }
}

bool SqliteDatabase::isOpen() const
{
    return m_handle != nullptr;
}

void SqliteDatabase::execute(const QString &sql)
{
    ensureOpen();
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
    throw SqliteException(QString::fromUtf8(sqlite3_errmsg(m_handle)),
                          sqlite3_extended_errcode(m_handle));
}

} // namespace sqlite
