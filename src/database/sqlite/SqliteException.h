#pragma once

#include <QString>

#include <stdexcept>

namespace sqlite {

/// The failure of an SQLite call: SQLite's message and its extended result code.
///
/// The only exception type of the program. It never leaves the database code:
/// every caller of the SQLite layer catches it and turns it into a logged
/// failure.
class SqliteException : public std::runtime_error
{
public:
    SqliteException(const QString &message, int resultCode);

    /// SQLite's description of the failure.
    QString message() const;
    /// SQLite's extended result code, for example 26 (SQLITE_NOTADB) or
    /// 2067 (SQLITE_CONSTRAINT_UNIQUE).
    int resultCode() const;

    /**
     * Logs the failure as three warnings: @p title followed by SQLite's
     * message (for example "Exception Occured in MHSQLiteMaps:"), "SQLite
     * result code:" with the code, and the source location @p file, @p line
     * of the handler.
     */
    void warn(const char *title, const char *file, int line) const;

private:
    int m_resultCode;
};

} // namespace sqlite
