#include "DatabaseManager.h"

#include "DatabaseSchema.h"
#include "sqlite/SqliteException.h"
#include "sqlite/SqliteStatement.h"

#include <WholeFile.h>

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtDebug>

#include <cstdio>
#include <unistd.h>

namespace {

// The tables without which a file cannot stand in for the application
// database; the others are created when missing.
const char *const requiredTables[] = {
    "TRACKS", "TRACK_SEGMENT", "TRACK_POINT", "POI", "GENERIC_CATEGORY", "MAPS", "MAPSTYLES",
};

/// Why @p candidate cannot become the application database; empty when it can.
QString importRefusal(sqlite::SqliteDatabase &candidate)
{
    QStringList problems;
    sqlite::SqliteStatement check(candidate, QStringLiteral("PRAGMA integrity_check;"));
    while (check.fetchRow())
        problems << check.columnText(0);
    if (problems != QStringList{QStringLiteral("ok")})
        return QStringLiteral("it fails the integrity check: ") + problems.join(QLatin1String("; "));
    for (const char *table : requiredTables) {
        if (!DatabaseSchema::existsTable(candidate, QLatin1String(table)))
            return QStringLiteral("it has no table ") + QLatin1String(table);
    }
    return QString();
}

bool renameReplacing(const QString &from, const QString &to)
{
    // POSIX rename() replaces the target in one step; QFile::rename refuses to.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

/// A copy of the file at @p source at @p target, written whole (when the file system has no second names).
bool copyWhole(const QString &source, const QString &target)
{
    WholeFile copy(QFileInfo(target).absolutePath());
    return copy.open(QIODevice::WriteOnly) && copy.writeCopyOf(source) && copy.commitReplacing(target);
}

} // namespace

int DatabaseManager::contentGeneration() const
{
    return m_contentGeneration.loadAcquire();
}

bool DatabaseManager::exportDatabase(const QString &targetPath)
{
    const QFileInfo target(targetPath);
    if (target.exists()) {
        qWarning().noquote() << "Database export refused: the file exists:" << targetPath;
        return false;
    }
    // SQLite writes the copy by its name; an empty file reads as an empty database.
    WholeFile copy(target.absolutePath());
    if (!copy.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "Database export: cannot write into" << target.absolutePath();
        return false;
    }
    copy.close();
    const bool copied = runLocked([&] {
        sqlite::SqliteDatabase destination;
        destination.open(copy.fileName());
        m_database.backupTo(destination);
    });
    if (!copied)
        return false;
    // Never replaces a file, also one that appeared meanwhile.
    if (!copy.commit(targetPath)) {
        qWarning().noquote() << "Database export: cannot create" << targetPath << copy.errorString();
        return false;
    }
    return true;
}

bool DatabaseManager::importDatabase(const QString &sourcePath)
{
    WholeFile copy(QFileInfo(m_databaseFilePath).absolutePath());
    if (!copy.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "Database import: cannot write into the database folder";
        return false;
    }
    copy.close();
    if (!prepareImport(sourcePath, copy.fileName()) || !replaceDatabaseFile(copy))
        return false;
    m_contentGeneration.ref();
    return true;
}

bool DatabaseManager::prepareImport(const QString &sourcePath, const QString &copyPath)
{
    try {
        sqlite::SqliteDatabase source;
        source.open(sourcePath, SQLITE_OPEN_READONLY);
        const QString refusal = importRefusal(source);
        if (!refusal.isEmpty()) {
            qWarning().noquote() << "Database import refused:" << sourcePath << refusal;
            return false;
        }
        sqlite::SqliteDatabase destination;
        destination.open(copyPath);
        source.backupTo(destination);
        // The copy takes the current schema before it replaces anything, so
        // that opening it in place cannot fail on an upgrade.
        destination.beginTransaction();
        DatabaseSchema::updateVersion(destination);
        DatabaseSchema::addMissingColumns(destination);
        DatabaseSchema::createMissingTables(destination);
        destination.commitTransaction();
        return true;
    } catch (const sqlite::SqliteException &exception) {
        reportFailure(exception, __builtin_FILE(), __builtin_LINE());
        return false;
    }
}

bool DatabaseManager::replaceDatabaseFile(WholeFile &copy)
{
    const QByteArray livePath = QFile::encodeName(m_databaseFilePath);
    const QString previousPath = m_databaseFilePath + QStringLiteral(".previous");
    QMutexLocker locker(&m_mutex);

    // A second name for the old file keeps it until the new one has opened.
    QFile::remove(previousPath);
    if (::link(livePath.constData(), QFile::encodeName(previousPath).constData()) != 0
        && !copyWhole(m_databaseFilePath, previousPath)) {
        qWarning().noquote() << "Database import: cannot keep the old file beside it";
        return false;
    }

    m_database.close();
    QStringList createdTables;
    if (!copy.commitReplacing(m_databaseFilePath)) {
        qWarning().noquote() << "Error while copying database file." << copy.errorString();
        openDatabaseFile(createdTables);
        QFile::remove(previousPath);
        return false;
    }
    if (!openDatabaseFile(createdTables)) {
        renameReplacing(previousPath, m_databaseFilePath);
        openDatabaseFile(createdTables);
        return false;
    }
    QFile::remove(previousPath);
    return true;
}
