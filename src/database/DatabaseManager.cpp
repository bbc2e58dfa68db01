#include "DatabaseManager.h"

#include "DatabaseParameterInterface.h"
#include "DatabaseSchema.h"
#include "sqlite/SqliteException.h"
#include "sqlite/SqliteStatement.h"
#include "sqlite/StoredText.h"
#include "UnstoredWork.h"

#include <GlobalSettings.h>

#include <QDir>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <thread>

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
std::atomic<qint64> windowLockWait{DatabaseManager::LockWaits().window.count()};

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

/*
 * An attempt waits inside SQLite at most this long for a lock held
 * elsewhere, with the mutex held; then the mutex is free for this long before
 * the next attempt, for the other threads' operations.
 */
constexpr milliseconds attemptSlice{40};
constexpr milliseconds attemptPause{10};

// The innermost WithoutWaiting scope of the thread.
thread_local DatabaseManager::WithoutWaiting *unwaitedScope = nullptr;
// The operations of the thread that gave up on a lock held elsewhere.
thread_local int busyRefusals = 0;

// Whether @p failure is a lock another connection holds: it may be gone at the next attempt.
bool isLockConflict(const sqlite::SqliteException &failure)
{
    const int primary = failure.resultCode() & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

milliseconds until(Clock::time_point deadline)
{
    return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
}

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
    m_unstoredWork = std::make_unique<UnstoredWork>(m_databaseFilePath);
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
    windowLockWait.store(waits.window.count());
}

DatabaseManager::LockWaits DatabaseManager::lockWaits()
{
    LockWaits waits;
    waits.running = milliseconds(runningLockWait.load());
    waits.ending = milliseconds(endingLockWait.load());
    waits.window = milliseconds(windowLockWait.load());
    return waits;
}

void DatabaseManager::beginFinalWrites()
{
    beginFinalWrites(Clock::now() + lockWaits().ending);
}

void DatabaseManager::beginFinalWrites(Clock::time_point end)
{
    Clock::rep unset = 0;
    // The first call sets the end: a second one does not put it off.
    m_finalWritesEnd.compare_exchange_strong(unset, end.time_since_epoch().count());
}

std::optional<Clock::time_point> DatabaseManager::finalWritesEnd() const
{
    const Clock::rep end = m_finalWritesEnd.load();
    if (end == 0)
        return std::nullopt;
    return Clock::time_point(Clock::duration(end));
}

milliseconds DatabaseManager::currentLockWait() const
{
    if (const std::optional<Clock::time_point> end = finalWritesEnd())
        return until(*end);
    return QThread::currentThread() == thread() ? lockWaits().window : lockWaits().running;
}

int DatabaseManager::busyRefusalsOfThisThread()
{
    return busyRefusals;
}

DatabaseManager::WithoutWaiting::WithoutWaiting()
    : m_outer(unwaitedScope)
{
    unwaitedScope = this;
}

DatabaseManager::WithoutWaiting::~WithoutWaiting()
{
    unwaitedScope = m_outer;
    // An outer scope learns what happened in this one.
    if (m_outer && m_metBusyDatabase)
        m_outer->m_metBusyDatabase = true;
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

bool DatabaseManager::awaitWritable()
{
    return runLocked([this] {
        m_database.execute(QStringLiteral("BEGIN IMMEDIATE;"));
        m_database.execute(QStringLiteral("ROLLBACK;"));
    });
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
        options.clear();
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
    if (unwaitedScope && !finalWritesEnd())
        return runUnwaited(body, *unwaitedScope, file, line);
    // Counted from the first attempt: the time another of our own threads
    // holds the mutex for its work is no lock of another program.
    std::optional<Clock::time_point> deadline;
    for (;;) {
        {
            QMutexLocker locker(&m_mutex);
            if (!deadline)
                deadline = Clock::now() + currentLockWait();
            // The program's end, begun meanwhile, gives every wait its own: a wait
            // that began before it and would end sooner goes on within the end's
            // time, and one that would end later ends with it.
            if (const std::optional<Clock::time_point> end = finalWritesEnd())
                deadline = *end;
            m_database.setBusyTimeout(std::min(until(*deadline), attemptSlice));
            const std::optional<sqlite::SqliteException> failure = attempt(body);
            if (!failure)
                return true;
            if (!isLockConflict(*failure) || Clock::now() >= *deadline) {
                if (isLockConflict(*failure))
                    ++busyRefusals;
                reportFailure(*failure, file, line);
                return false;
            }
        }
        // The last attempt comes at the end of the wait, with no time of SQLite's own.
        std::this_thread::sleep_for(std::min(until(*deadline), attemptPause));
    }
}

bool DatabaseManager::runUnwaited(const std::function<void()> &body, WithoutWaiting &scope, const char *file,
                                  int line)
{
    if (!m_mutex.tryLock()) {
        scope.m_metBusyDatabase = true;
        return false;
    }
    const auto unlock = qScopeGuard([this] { m_mutex.unlock(); });
    m_database.setBusyTimeout(milliseconds(0));
    const std::optional<sqlite::SqliteException> failure = attempt(body);
    if (!failure)
        return true;
    // The caller keeps what it could not store and tries again later: no failure of its own.
    if (isLockConflict(*failure))
        scope.m_metBusyDatabase = true;
    else
        reportFailure(*failure, file, line);
    return false;
}

std::optional<sqlite::SqliteException> DatabaseManager::attempt(const std::function<void()> &body)
{
    try {
        body();
        return std::nullopt;
    } catch (const sqlite::SqliteException &exception) {
        if (m_database.inTransaction()) {
            // Nothing of the failed attempt stays, and no later one runs inside it.
            try {
                m_database.rollbackTransaction();
            } catch (const sqlite::SqliteException &rollbackFailure) {
                qWarning().noquote() << "Rollback failed:" << rollbackFailure.message();
            }
        }
        return exception;
    }
}

bool DatabaseManager::runHandled(const std::function<void()> &body, const char *file, int line)
{
    const std::optional<sqlite::SqliteException> failure = attempt(body);
    if (failure)
        reportFailure(*failure, file, line);
    return !failure;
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
