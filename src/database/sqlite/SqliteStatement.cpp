/*
 * Drives one prepared statement through its life: the constructor compiles it, the bind methods
 * fill its parameters, fetchRow() steps it and the column methods read the row it stopped on.
 * Before preparing and before each step the connection is told the deadline that applies, because
 * its statements can take turns. The database object must outlive the statement, which holds a
 * reference to it.
 */
#include "sqlite/SqliteStatement.h"

#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteException.h"

namespace sqlite {

SqliteStatement::SqliteStatement(SqliteDatabase &database, const QString &sql)
    : m_database(database)
{
    database.ensureOpen();
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    // Preparing may read the file's schema.
    database.runUntil(database.newDeadline());
    // The length counts the terminating zero, which spares SQLite a copy of the text.
    check(sqlite3_prepare_v2(database.handle(), text.constData(), text.size() + 1,
                             &m_statement, &tail));
    // Empty text or a lone comment compiles without error, but to no statement.
    if (!m_statement)
        throw SqliteException(QStringLiteral("no statement in: %1").arg(sql), SQLITE_MISUSE);
    // SQLite would silently ignore a second statement; refuse it instead.
    sqlite3_stmt *next = nullptr;
    // Blanks or a comment after the first statement leave next null and pass; "SELECT 1; SELECT 2"
    // sets it, and unparsable text gives an error code.
    const int rc = sqlite3_prepare_v2(database.handle(), tail, -1, &next, nullptr);
    if (rc != SQLITE_OK || next) {
        // The destructor does not run when the constructor throws, so both are freed here;
        // finalizing null does nothing.
        sqlite3_finalize(next);
        sqlite3_finalize(m_statement);
        throw SqliteException(QStringLiteral("more than one statement in: %1").arg(sql),
                              SQLITE_MISUSE);
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

// Like every bind, this fails with SQLITE_MISUSE once the statement has been stepped, until
// reset().
void SqliteStatement::bindNull(int index)
{
    check(sqlite3_bind_null(m_statement, index));
}

void SqliteStatement::bindInt(int index, int value)
{
    check(sqlite3_bind_int(m_statement, index, value));
}

void SqliteStatement::bindInt64(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_statement, index, value));
}

void SqliteStatement::bindDouble(int index, double value)
{
    check(sqlite3_bind_double(m_statement, index, value));
}

void SqliteStatement::bindText(int index, const QString &value)
{
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    const QByteArray text = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is gone when this method returns.
    check(sqlite3_bind_text64(m_statement, index, text.constData(),
                              static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
}

void SqliteStatement::bindBlob(int index, const QByteArray &value)
{
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    check(sqlite3_bind_blob64(m_statement, index, value.constData(),
                              static_cast<sqlite3_uint64>(value.size()), SQLITE_TRANSIENT));
}

bool SqliteStatement::fetchRow()
{
    // Set at the first step only, so time the caller spends between rows counts too.
    if (!m_running) {
        m_deadline = m_database.newDeadline();
        m_running = true;
    }
    // Another statement of the connection may have run since the last step.
    m_database.runUntil(m_deadline);
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // Finished or failed: a further step starts it anew.
    m_running = false;
    if (rc == SQLITE_DONE)
        return false;
    check(rc);
    return false;
}

void SqliteStatement::execute()
{
    while (fetchRow()) {
    }
}

void SqliteStatement::reset()
{
    m_running = false;
    // The code returned here only repeats the last step's failure, which fetchRow() has already
    // thrown.
    sqlite3_reset(m_statement);
    check(sqlite3_clear_bindings(m_statement));
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

bool SqliteStatement::isNull(int column) const
{
    // Ask before reading the value: a converting read leaves the reported type undefined.
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

bool SqliteStatement::isInteger(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER;
}

QString SqliteStatement::columnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // Asked after the text, so it is the length in UTF-8 bytes.
    const int size = sqlite3_column_bytes(m_statement, column);
    return text ? QString::fromUtf8(text, size) : QString();
}

int SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int(m_statement, column);
}

qint64 SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QByteArray SqliteStatement::columnBlob(int column) const
{
    // A blob of no bytes also gives a null pointer, so it reads like NULL.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? QByteArray(data, size) : QByteArray();
}

// Call it right after the SQLite call: another call could replace the connection's last error.
void SqliteStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        m_database.throwLastError();
}

} // namespace sqlite
