#include "DatabaseManager.h"

#include "DatabaseParameterInterface.h"
#include "DatabaseSchema.h"
#include "sqlite/SqliteException.h"
#include "sqlite/SqliteStatement.h"
#include "sqlite/StoredText.h"

#include <GlobalSettings.h>

#include <QDir>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QtDebug>

#include <algorithm>
#include <atomic>

namespace {

void registerQmlType()
{
    // QML uses the type only for its enum values and creates no instance.
    static const int typeId =
        qmlRegisterType<DatabaseManager>("eu.ombrelin", 1, 0, "DatabaseManagerClass");
    Q_UNUSED(typeId)
}

// The lock waits of the process, in milliseconds.
std::atomic<qint64> runningLockWait{DatabaseManager::LockWaits().running.count()};
std::atomic<qint64> endingLockWait{DatabaseManager::LockWaits().ending.count()};

// The option operations need a live owner; the QML forwarders may pass none.
bool checkItem(const DatabaseParameterInterface *item)
{
    if (!item)
        qWarning("DatabaseManager: no option owner given");
    return item != nullptr;
}

} // namespace

DatabaseManager::DatabaseManager(const QString &directory, QObject *parent)
    : QObject(parent)
{
    registerQmlType();
    const QString folder =
        directory.isEmpty() ? GlobalSettings::getInstance()->mainDatabasePath() : directory;
    update_databaseFilePath(folder + QDir::separator() + QStringLiteral("maindb.sqlite"));
    openDatabase();
}

DatabaseManager::~DatabaseManager() = default;

QString DatabaseManager::databaseFilePath() const
{
    return m_databaseFilePath;
}

void DatabaseManager::update_databaseFilePath(const QString &databaseFilePath)
{
    if (m_databaseFilePath == databaseFilePath)
        return;
    m_databaseFilePath = databaseFilePath;
    Q_EMIT databaseFilePathChanged(m_databaseFilePath);
}

void DatabaseManager::setLockWaits(const LockWaits &waits)
{
    runningLockWait.store(waits.running.count());
    endingLockWait.store(waits.ending.count());
}

DatabaseManager::LockWaits DatabaseManager::lockWaits()
{
    LockWaits waits;
    waits.running = std::chrono::milliseconds(runningLockWait.load());
    waits.ending = std::chrono::milliseconds(endingLockWait.load());
    return waits;
}

void DatabaseManager::beginFinalWrites()
{
    QMutexLocker locker(&m_mutex);
    if (!m_finalWritesEnd)
        m_finalWritesEnd = std::chrono::steady_clock::now() + lockWaits().ending;
}

std::chrono::milliseconds DatabaseManager::currentLockWait() const
{
    if (!m_finalWritesEnd)
        return lockWaits().running;
    const auto left = *m_finalWritesEnd - std::chrono::steady_clock::now();
    return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(left));
}

bool DatabaseManager::openDatabase()
{
    QStringList createdTables;
    {
        QMutexLocker locker(&m_mutex);
        if (!openDatabaseFile(createdTables))
            return false;
    }
    // The default content is stored through the ordinary, locking operations.
    addDefaultContent(createdTables);
    return true;
}

bool DatabaseManager::openDatabaseFile(QStringList &createdTables)
{
    const bool opened = runHandled([this] { m_database.open(m_databaseFilePath); },
                                   __builtin_FILE(), __builtin_LINE());
    if (!opened)
        return false;
    m_database.setBusyTimeout(currentLockWait());
    return runHandled(
        [this, &createdTables] {
            m_database.beginTransaction();
            DatabaseSchema::updateVersion(m_database);
            DatabaseSchema::addMissingColumns(m_database);
            createdTables = DatabaseSchema::createMissingTables(m_database);
            m_database.commitTransaction();
        },
        __builtin_FILE(), __builtin_LINE());
}

void DatabaseManager::closeDatabase()
{
    QMutexLocker locker(&m_mutex);
    m_database.close();
}

bool DatabaseManager::existsTable(const QString &name)
{
    bool exists = false;
    runLocked([&] { exists = DatabaseSchema::existsTable(m_database, name); });
    return exists;
}

bool DatabaseManager::vacuumDatabase()
{
    return runLocked([this] { m_database.execute(QStringLiteral("VACUUM;")); });
}

bool DatabaseManager::addDatabaseParameterItem(DatabaseParameterInterface *item)
{
    if (!checkItem(item))
        return false;
    // Asked before taking the mutex, so that the item may use the manager.
    const QHash<QString, QString> options = item->getOptions();
    const unsigned int key = item->hash();
    return runLocked([&] {
        m_database.beginTransaction();
        writeParameters(key, options);
        m_database.commitTransaction();
    });
}

void DatabaseManager::writeParameters(unsigned int key, const QHash<QString, QString> &options)
{
    sqlite::SqliteStatement insert(m_database,
        QStringLiteral("INSERT OR REPLACE INTO APP_PARAMETERS (par_hash, par_key, par_value) "
                       "VALUES (?, ?, ?)"));
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        insert.bindInt64(1, qint64(key));
        insert.bindText(2, quoteQuotes(it.key()));
        insert.bindText(3, quoteQuotes(it.value()));
        insert.execute();
        insert.reset();
    }
}

void DatabaseManager::removeParameters(unsigned int key)
{
    sqlite::SqliteStatement remove(m_database, QStringLiteral("DELETE FROM APP_PARAMETERS WHERE par_hash = ?"));
    remove.bindInt64(1, qint64(key));
    remove.execute();
}

bool DatabaseManager::fillDatabaseParameterItem(DatabaseParameterInterface *item)
{
    if (!checkItem(item))
        return false;
    const unsigned int key = item->hash();
    QHash<QString, QString> options;
    const bool read = runLocked([&] {
        sqlite::SqliteStatement select(m_database,
            QStringLiteral("SELECT par_key, par_value FROM APP_PARAMETERS WHERE par_hash = ?"));
        select.bindInt64(1, qint64(key));
        while (select.fetchRow())
            options.insert(unquoteQuotes(select.columnText(0)), unquoteQuotes(select.columnText(1)));
    });
    // Outside the mutex: the item may well call back into the manager.
    if (read)
        item->setOptions(options);
    return read;
}

bool DatabaseManager::deleteDatabaseParameterItem(DatabaseParameterInterface *item)
{
    if (!checkItem(item))
        return false;
    const unsigned int key = item->hash();
    return runLocked([&] { removeParameters(key); });
}

bool DatabaseManager::deleteDatabaseParameters(DatabaseParameterInterface *item, const QStringList &names)
{
    if (!checkItem(item))
        return false;
    const unsigned int key = item->hash();
    return runLocked([&] {
        m_database.beginTransaction();
        sqlite::SqliteStatement remove(m_database,
            QStringLiteral("DELETE FROM APP_PARAMETERS WHERE par_hash = ? AND par_key = ?"));
        for (const QString &name : names) {
            remove.bindInt64(1, qint64(key));
            remove.bindText(2, quoteQuotes(name));
            remove.execute();
            remove.reset();
        }
        m_database.commitTransaction();
    });
}

bool DatabaseManager::addSearchProviderParameters(QObject *provider)
{
    return addDatabaseParameterItem(qobject_cast<DatabaseParameterInterface *>(provider));
}

bool DatabaseManager::addRoutingProviderParameters(QObject *provider)
{
    return addDatabaseParameterItem(qobject_cast<DatabaseParameterInterface *>(provider));
}

bool DatabaseManager::addElevationDataProviderParameters(QObject *provider)
{
    return addDatabaseParameterItem(qobject_cast<DatabaseParameterInterface *>(provider));
}

bool DatabaseManager::addOverlayProviderParameters(QObject *overlay)
{
    return addDatabaseParameterItem(qobject_cast<DatabaseParameterInterface *>(overlay));
}

bool DatabaseManager::addLiveTrackingServiceParameters(QObject *service)
{
    return addDatabaseParameterItem(qobject_cast<DatabaseParameterInterface *>(service));
}

bool DatabaseManager::addLivePollingServiceParameters(QObject *service)
{
    return addDatabaseParameterItem(qobject_cast<DatabaseParameterInterface *>(service));
}

QString DatabaseManager::quoteQuotes(const QString &text)
{
    return sqlite::quoteQuotes(text);
}

QString DatabaseManager::unquoteQuotes(const QString &text)
{
    return sqlite::unquoteQuotes(text);
}

bool DatabaseManager::runLocked(const std::function<void()> &body, const char *file, int line)
{
    QMutexLocker locker(&m_mutex);
    m_database.setBusyTimeout(currentLockWait());
    return runHandled(body, file, line);
}

bool DatabaseManager::runHandled(const std::function<void()> &body, const char *file, int line)
{
    try {
        body();
        return true;
    } catch (const sqlite::SqliteException &exception) {
        if (m_database.inTransaction()) {
            // Nothing of the failed operation stays, and no later one runs inside it.
            try {
                m_database.rollbackTransaction();
            } catch (const sqlite::SqliteException &rollbackFailure) {
                qWarning().noquote() << "Rollback failed:" << rollbackFailure.message();
            }
        }
        reportFailure(exception, file, line);
        return false;
    }
}

void DatabaseManager::reportFailure(const sqlite::SqliteException &exception, const char *file,
                                    int line)
{
    qWarning().noquote() << "Exception Occured:" << exception.message();
    qWarning().noquote() << "SQLite result code:" << exception.resultCode();
    qWarning().noquote().nospace() << file << "," << line;
}

void DatabaseManager::addDefaultContent(const QStringList &createdTables)
{
    // New tables get their default rows through the ordinary storage
    // operations, in table order: the categories of GENERIC_CATEGORY first,
    // then the maps, then the style, so that a new file numbers them alike.
    if (createdTables.contains(QLatin1String("GENERIC_CATEGORY"))) {
        addDefaultWaypointCategories();
        addDefaultTrackCategories();
    }
    if (createdTables.contains(QLatin1String("MAPS")))
        addDefaultOnlineMaps();
    if (createdTables.contains(QLatin1String("MAPSTYLES")))
        addDefaultMapStyle();
}
