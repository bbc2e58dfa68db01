#pragma once

#include "BusyMachine.h"
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteStatement.h"

#include <DatabaseParameterInterface.h>

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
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
    if (!sqlite3.waitForFinished(BusyMachine::TimeoutMs) || sqlite3.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(sqlite3.readAllStandardError());
    return QString::fromUtf8(sqlite3.readAllStandardOutput());
}

/// The output lines of @p sql run by the sqlite3 program on the file at @p path, columns joined by "|".
inline QStringList sqlite3Rows(const QString &path, const QString &sql)
{
    QProcess sqlite3;
    sqlite3.start(QStringLiteral(SQLITE3_PROGRAM), {path, sql});
    if (!sqlite3.waitForFinished(BusyMachine::TimeoutMs) || sqlite3.exitCode() != 0)
        return {QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(sqlite3.readAllStandardError())};
    return QString::fromUtf8(sqlite3.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

/**
 * The SQL of a view @p name whose rows never end: a recursive walk over three
 * columns that count with different periods (1009, 1013 and 1019), so that no
 * row repeats for a billion steps and SQLite's removal of repeated rows never
 * stops it, and no row passes its filter. Any query over it runs until
 * something ends it. Its columns are @p columns: the first three take the
 * walk's three counters, further ones the first counter again, the last one
 * a blob. The counters are shown as expressions ("a + 0"): a query that asks
 * for a column equal to a number would otherwise let SQLite put the number
 * into the filter and see at once that no row can pass.
 */
inline QString endlessViewSql(const QString &name, const QStringList &columns)
{
    const QStringList counters = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QStringList selected;
    for (int index = 0; index < columns.size(); ++index) {
        const QString value = index == columns.size() - 1
            ? QStringLiteral("zeroblob(1)")
            : counters.value(index, counters.first()) + QStringLiteral(" + 0");
        selected << value + QStringLiteral(" AS ") + columns.at(index);
    }
    return QStringLiteral("CREATE VIEW %1 AS WITH RECURSIVE walk(a, b, c) AS (SELECT 0, 0, 0 UNION "
                          "SELECT (a + 1) % 1009, (b + 1) % 1013, (c + 1) % 1019 FROM walk) "
                          "SELECT %2 FROM walk WHERE a < 0;")
        .arg(name, selected.join(QStringLiteral(", ")));
}

/// A provider whose options are whatever the test sets, under the key of its identifier.
class OptionOwner : public QObject, public DatabaseParameterInterface
{
public:
    explicit OptionOwner(const QString &identifier, QHash<QString, QString> options = {})
        : m_key(identifierHash(identifier))
        , options(std::move(options))
    {
    }

    bool hasOptions() override { return true; }
    void setOptions(const QHash<QString, QString> &newOptions) override
    {
        ++setOptionsCalls;
        options = newOptions;
    }
    QHash<QString, QString> getOptions() override { return options; }
    unsigned int hash() const override { return m_key; }
    QString getQmlOptionsPageUrl() override { return QString(); }

private:
    unsigned int m_key;

public:
    QHash<QString, QString> options;
    int setOptionsCalls = 0;
};

/// Checksum of the bytes of the file at @p path.
inline QByteArray checksum(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace DatabaseTestSupport
