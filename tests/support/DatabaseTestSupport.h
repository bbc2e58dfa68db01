#pragma once

#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteStatement.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStringList>

// Reads and writes a database file through a connection of its own, the way
// another program would see it.
namespace DatabaseTestSupport {

/// Runs @p sql (several statements allowed) on the file at @p path.
inline void execute(const QString &path, const QString &sql)
{
    sqlite::SqliteDatabase db;
    db.open(path);
    db.execute(sql);
}

/// The rows of @p sql on the file at @p path, columns joined by "|".
inline QStringList rows(const QString &path, const QString &sql)
{
    sqlite::SqliteDatabase db;
    db.open(path);
    sqlite::SqliteStatement select(db, sql);
    QStringList result;
    while (select.fetchRow()) {
        QStringList columns;
        for (int c = 0; c < select.columnCount(); ++c)
            columns << (select.isNull(c) ? QStringLiteral("NULL") : select.columnText(c));
        result << columns.join(QLatin1Char('|'));
    }
    return result;
}

/// The schema of the file at @p path as the sqlite3 program prints it.
inline QString schema(const QString &path)
{
    QProcess sqlite3;
    sqlite3.start(QStringLiteral(SQLITE3_PROGRAM), {path, QStringLiteral(".schema")});
    if (!sqlite3.waitForFinished(10000) || sqlite3.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(sqlite3.readAllStandardError());
    return QString::fromUtf8(sqlite3.readAllStandardOutput());
}

/// The output lines of @p sql run by the sqlite3 program on the file at @p path, columns joined by "|".
inline QStringList sqlite3Rows(const QString &path, const QString &sql)
{
    QProcess sqlite3;
    sqlite3.start(QStringLiteral(SQLITE3_PROGRAM), {path, sql});
    if (!sqlite3.waitForFinished(10000) || sqlite3.exitCode() != 0)
        return {QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(sqlite3.readAllStandardError())};
    return QString::fromUtf8(sqlite3.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

/// Checksum of the bytes of the file at @p path.
inline QByteArray checksum(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace DatabaseTestSupport
