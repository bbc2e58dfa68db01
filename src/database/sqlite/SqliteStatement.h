#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

struct sqlite3_stmt;

namespace sqlite {

class SqliteDatabase;

/// One prepared SQL statement with bound values.
///
/// Values reach SQLite only as bound parameters (numbered from 1); the
/// statement text holds names, keywords and fixed values. Rows are fetched one
/// at a time and read by column index (from 0) in the type the caller wants.
/// The statement is freed when the object is destroyed. Every failure throws
/// SqliteException. On a file from outside, the statement's time limit runs
/// from its first step after preparing or reset() to its last.
class SqliteStatement
{
public:
    /// Prepares @p sql, which must hold exactly one statement, on @p database.
    SqliteStatement(SqliteDatabase &database, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void bindNull(int index);
    void bindInt(int index, int value);
    void bindInt64(int index, qint64 value);
    void bindDouble(int index, double value);
    /// Binds @p value as UTF-8 text; a null QString binds NULL.
    void bindText(int index, const QString &value);
    /// Binds the bytes of @p value as a blob; a null QByteArray binds NULL.
    void bindBlob(int index, const QByteArray &value);

    /// Steps to the next row: true when there is one, false when the
    /// statement has finished.
    bool fetchRow();
    /// Steps the statement to its end, ignoring any rows.
    void execute();
    /// Makes the statement ready to run again and clears its bound values.
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    /// Whether the column holds an integer, not text, a real, a blob or NULL.
    bool isInteger(int column) const;
    /// The column as UTF-8 text; NULL reads as the empty text.
    QString columnText(int column) const;
    int columnInt(int column) const;
    qint64 columnInt64(int column) const;
    double columnDouble(int column) const;
    /// The column's bytes; NULL reads as an empty array.
    QByteArray columnBlob(int column) const;

private:
    void check(int rc) const;

    SqliteDatabase &m_database;
    sqlite3_stmt *m_statement = nullptr;
    /// Whether the statement has begun and not yet finished or been reset.
    bool m_running = false;
    std::chrono::steady_clock::time_point m_deadline;
};

} // namespace sqlite
