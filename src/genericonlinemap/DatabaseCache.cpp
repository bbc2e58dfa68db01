/*
 * Stores the encoded tiles of a map in an SQLite file and gives them back as textures. Writing and
 * reading use a connection each, guarded by a mutex each, so with write-ahead logging a lookup
 * need not wait for an insertion. insert() checks the image, evicts old rows when the file holds
 * too many and adds the tile; get() fetches the bytes and decodes them after its locks are
 * released. Both turn away tiles of another version than the current one, which the update and
 * reset calls raise. SQLite failures are logged and not passed on, so callers just see a missing
 * tile.
 */
#include "DatabaseCache.h"

#include "TileImageCheck.h"

#include "GlobalSettings.h"
#include "MapFileObject.h"
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteException.h"
#include "sqlite/SqliteStatement.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QtLocation/private/qabstractgeotilecache_p.h>
#include <QtLocation/private/qgeotilespec_p.h>

#include <sqlite3.h>

namespace {

// Rows deleted per tile of excess: eviction runs rarely and in bulk.
constexpr int evictedRowsPerExcessTile = 50;

/// Runs @p body; an SQLite failure is logged with @p prefix and the caller's place. False on failure.
template<typename Body>
bool runHandled(const char *prefix, Body &&body, const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
    // Only SQLite failures are caught here; other exceptions pass through. A `return` inside the
    // body ends just the body and counts as success.
    try {
        body();
        return true;
    } catch (const sqlite::SqliteException &exception) {
        qWarning().noquote() << prefix << exception.message();
        qWarning().noquote() << "SQLite result code:" << exception.resultCode();
        qWarning().noquote().nospace() << file << "," << line;
        return false;
    }
}

// Hands a prepared statement back to SQLite when its use ends, so that a read
// holds no snapshot between lookups and a failed step leaves nothing behind.
class StatementUse
{
public:
    // Keeps a reference, so the statement must outlive this object.
    explicit StatementUse(sqlite::SqliteStatement &statement)
        : m_statement(statement)
    {
    }
    // An exception leaving a destructor ends the program, so a failing reset is swallowed here.
    ~StatementUse()
    {
        try {
            m_statement.reset();
        } catch (const sqlite::SqliteException &) {
            // The failure was reported by the step that caused it.
        }
    }
    // A copy would reset the statement while the other one is still using it.
    StatementUse(const StatementUse &) = delete;
    StatementUse &operator=(const StatementUse &) = delete;

private:
    sqlite::SqliteStatement &m_statement;
};

QString journalMode(sqlite::SqliteDatabase &database)
{
    sqlite::SqliteStatement pragma(database, QStringLiteral("PRAGMA journal_mode=WAL;"));
    return pragma.fetchRow() ? pragma.columnText(0) : QString();
}

// SQLite counts parameters from 1. The order is shared by the lookup, the count and the first five
// columns of the insertion, so those three statements must change together with it.
void bindTileKey(sqlite::SqliteStatement &statement, qint64 mapId, qint64 styleId, const QGeoTileSpec &spec)
{
    statement.bindInt64(1, mapId);
    statement.bindInt64(2, styleId);
    statement.bindInt(3, spec.x());
    statement.bindInt(4, spec.y());
    statement.bindInt(5, spec.zoom());
}

} // namespace

// A map or file name that cannot be used leaves both connections unset. The object can still be
// used then: get() finds nothing and insert() does nothing.
DatabaseCache::DatabaseCache(GlobalSettings *settings, MapFileObject *map, qint64 styleId, int tileVersion,
                             QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_map(map)
    , m_mapId(map ? map->dbRowId() : -1)
    , m_styleId(styleId)
    , m_tileVersion(tileVersion)
    , m_maxTileSide(settings ? TileImageCheck::maxSide(*settings) : 0)
{
    const QString fileName = map ? map->cacheDatabaseFile() : QString();
    // An empty name would open a temporary database, a resource name a file in
    // the working directory: neither is this map's cache.
    if (settings && !fileName.isEmpty() && !fileName.startsWith(QLatin1String("qrc:")))
        m_filePath = settings->convertDatabaseCachePathToFullPath(fileName, false);
    if (m_filePath.isEmpty()) {
        qWarning().noquote() << "No tile disk cache for the map" << (map ? map->name() : QString())
                             << "- unusable cache file name:" << fileName;
        return;
    }
    openConnections(m_filePath);
    // openConnections() sets both connections or neither, so testing one is enough.
    if (!m_writeDatabase)
        return;

    // The schema comes first because the write connection switches the file to write-ahead logging
    // there; the read-only connection can then merely report the mode. The two steps are handled
    // apart, so the mode is still detected when the schema step fails.
    runHandled("Exception Occured:", [this] { createSchema(); });
    runHandled("Exception Occured:", [this] { detectWriteAheadLog(); });
}

DatabaseCache::~DatabaseCache()
{
    // Waits for a running write to finish. The statements go before their connection, since SQLite
    // does not fully close a connection that still has prepared statements.
    QMutexLocker writeLocker(&m_writeMutex);
    m_existsStatement.reset();
    m_insertStatement.reset();
    m_countStatement.reset();
    m_evictStatement.reset();
    m_writeDatabase.reset();
    // A lookup may still be using the read connection; its statement and connection go once that
    // lookup has ended.
    QMutexLocker readLocker(&m_readMutex);
    m_map.clear();
    m_readStatement.reset();
    m_readDatabase.reset();
}

void DatabaseCache::openConnections(const QString &path)
{
    // SQLite creates a missing file but not the folders above it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        auto writeDatabase = std::make_unique<sqlite::SqliteDatabase>();
        // Opened first, because it creates the file and the read-only connection below cannot.
        // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection, so each one relies
        // on the mutexes of this class.
        writeDatabase->open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
        auto readDatabase = std::make_unique<sqlite::SqliteDatabase>();
        readDatabase->open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
        // Moved into the members only after both have opened. If the second fails, the first is
        // closed again and the cache stays without connections.
        m_writeDatabase = std::move(writeDatabase);
        m_readDatabase = std::move(readDatabase);
    } catch (const sqlite::SqliteException &exception) {
        qWarning().noquote() << "Cannot open the tile disk cache" << path << "- tiles are not stored:"
                             << exception.message();
    }
}

void DatabaseCache::createSchema()
{
    // The journalMode() call in this log line is also what switches the file to write-ahead
    // logging.
    qDebug().noquote() << "WAL mode (A):" << journalMode(*m_writeDatabase) << "false";
    // With write-ahead logging a crash never corrupts the file; at worst the
    // last tiles are lost and fetched again. So no disk sync per tile.
    m_writeDatabase->execute(QStringLiteral("PRAGMA synchronous=NORMAL;"));

    if (existsTable(QStringLiteral("DB_SETTINGS"))) {
        sqlite::SqliteStatement version(*m_writeDatabase,
                                        QStringLiteral("SELECT app_value FROM DB_SETTINGS WHERE app_key = ?"));
        version.bindText(1, QStringLiteral("db_version"));
        // Another version is only logged; the tables are used as they are.
        if (version.fetchRow() && version.columnText(0) != QLatin1String("1"))
            qDebug().noquote() << "DB version:" << version.columnText(0);
    } else {
        m_writeDatabase->execute(
            QStringLiteral("CREATE TABLE DB_SETTINGS (id INTEGER PRIMARY KEY, app_key TEXT, app_value TEXT);"));
        sqlite::SqliteStatement version(*m_writeDatabase,
                                        QStringLiteral("INSERT INTO DB_SETTINGS (app_key, app_value) VALUES (?, ?)"));
        version.bindText(1, QStringLiteral("db_version"));
        version.bindText(2, QStringLiteral("1"));
        version.execute();
    }

    if (existsTable(QStringLiteral("TILES"))) {
        // Counts what earlier runs left in the file, since insert() compares this number with the
        // cache size.
        m_tileCount = countTiles();
    } else {
        // AUTOINCREMENT never hands out an id again, so ascending ids give the order of insertion,
        // on which eviction relies.
        m_writeDatabase->execute(QStringLiteral(
            "CREATE TABLE TILES (tile_id INTEGER PRIMARY KEY AUTOINCREMENT, map_id INTEGER, style_id INTEGER, "
            "tile_x INTEGER, tile_y INTEGER, tile_z INTEGER, tile_format TEXT, tile_data BLOB);"));
        // Serves the lookup by key and also makes a second row for the same tile a conflict, which
        // INSERT OR IGNORE in insert() needs.
        m_writeDatabase->execute(QStringLiteral(
            "CREATE UNIQUE INDEX index_tileslookup ON TILES (map_id, style_id, tile_x, tile_y, tile_z);"));
    }
}

void DatabaseCache::detectWriteAheadLog()
{
    const QString mode = journalMode(*m_readDatabase);
    // Decides whether get() must also take the write mutex. A mode that could not be read counts
    // as not active, the slower but careful choice.
    m_walActive = mode == QLatin1String("wal");
    qDebug().noquote() << "WAL mode:" << mode << (m_walActive ? "true" : "false");
}

bool DatabaseCache::isOpen() const
{
    return m_writeDatabase && m_readDatabase;
}

// The statement is prepared on first use and kept. COUNT gives a row even when nothing matches, so
// the number decides and not the presence of a row.
bool DatabaseCache::existsTable(const QString &tableName)
{
    if (!m_writeDatabase)
        return false;
    if (!m_existsStatement)
        m_existsStatement = std::make_unique<sqlite::SqliteStatement>(
            *m_writeDatabase, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
    StatementUse use(*m_existsStatement);
    m_existsStatement->bindText(1, tableName);
    return m_existsStatement->fetchRow() && m_existsStatement->columnInt(0) > 0;
}

// Counts the whole file, whatever map or style the rows belong to; the cache size is therefore
// compared with the file's total.
int DatabaseCache::countTiles()
{
    sqlite::SqliteStatement count(*m_writeDatabase, QStringLiteral("SELECT COUNT(*) FROM TILES"));
    return count.fetchRow() ? count.columnInt(0) : 0;
}

// Returns the counter kept by insert() and the resets, without a query.
int DatabaseCache::tileCount() const
{
    QMutexLocker locker(&m_writeMutex);
    return m_tileCount;
}

QSharedPointer<QGeoTileTexture> DatabaseCache::get(const QGeoTileSpec &spec)
{
    // Declared outside the block so that the decoding below runs without a lock and does not hold
    // up other lookups or writes.
    QByteArray bytes;
    {
        QMutexLocker readLocker(&m_readMutex);
        if (!m_readDatabase || !m_map)
            return {};
        // The key in the table has no version, so an outdated request would otherwise be answered
        // with a tile of the current style.
        if (spec.version() != m_tileVersion) {
            qDebug("DatabaseCache::get: outdated tile version %d (new: %d)", spec.version(), m_tileVersion.load());
            return {};
        }
        // Without write-ahead logging a read must not overlap a write.
        QMutexLocker writeLocker(m_walActive ? nullptr : &m_writeMutex);
        runHandled("Exception Occured (get):", [&] {
            if (!m_readStatement)
                m_readStatement = std::make_unique<sqlite::SqliteStatement>(
                    *m_readDatabase, QStringLiteral("SELECT tile_data FROM TILES WHERE map_id = ? AND style_id = ? "
                                                    "AND tile_x = ? AND tile_y = ? AND tile_z = ?"));
            // Resets the statement when the lambda ends, also after an exception, so the next
            // lookup can bind it afresh.
            StatementUse use(*m_readStatement);
            bindTileKey(*m_readStatement, m_mapId, m_styleId, spec);
            if (m_readStatement->fetchRow())
                bytes = m_readStatement->columnBlob(0);
        });
    }
    // A tile that is not stored and a failed query look the same here: both give a null pointer.
    if (bytes.isEmpty())
        return {};

    // Tiles stored before bombs were refused on insertion may still be one.
    const QImage image = TileImageCheck::decode(bytes, m_maxTileSide);
    if (image.isNull()) {
        qWarning() << "Error decoding data for" << spec;
        return {};
    }
    QSharedPointer<QGeoTileTexture> texture(new QGeoTileTexture);
    texture->spec = spec;
    texture->image = image;
    texture->textureBound = false;
    return texture;
}

void DatabaseCache::insert(const QGeoTileSpec &spec, const QByteArray &bytes)
{
    // Held to the end, so the count, the eviction and the insertion are one step for other callers
    // of this object.
    QMutexLocker locker(&m_writeMutex);
    if (!m_writeDatabase || !m_map || bytes.isEmpty())
        return;
    if (spec.version() != m_tileVersion) {
        qDebug("DatabaseCache::insert: outdated tile version %d (new: %d)", spec.version(), m_tileVersion.load());
        return;
    }
    // A stored tile is never replaced: a body that is no image would block its row for good.
    if (!TileImageCheck::isImage(bytes, m_maxTileSide))
        return;

    // Asked anew on each insertion, so a changed limit takes effect with the next tile.
    const int cacheSize = m_map->cacheSize();
    runHandled("Exception Occured (insert):", [&] {
        const int excess = m_tileCount - cacheSize;
        // With a size of 1000 and 1000 tiles nothing is evicted and the new tile makes 1001. The
        // next insertion finds an excess of 1, deletes the 50 oldest rows, leaving 951, and adds
        // its tile. An excess of 3 would delete 150. The oldest rows go, whatever their map or
        // style and however often they are read.
        if (excess > 0) {
            if (!m_evictStatement)
                m_evictStatement = std::make_unique<sqlite::SqliteStatement>(
                    *m_writeDatabase, QStringLiteral("DELETE FROM TILES WHERE tile_id IN "
                                                     "(SELECT tile_id FROM TILES ORDER BY tile_id ASC LIMIT ?)"));
            StatementUse use(*m_evictStatement);
            // Widened before multiplying, so the row limit is computed in 64 bits.
            m_evictStatement->bindInt64(1, qint64(excess) * evictedRowsPerExcessTile);
            m_evictStatement->execute();
            // The limit may exceed the rows there are: 60 tiles with a size of 50 ask for 500
            // deletions, and the counter stops at 0. A failed deletion throws before this line, so
            // the counter stays and the tile is not inserted.
            m_tileCount = qMax(0, m_tileCount - excess * evictedRowsPerExcessTile);
        }

        if (!m_countStatement)
            m_countStatement = std::make_unique<sqlite::SqliteStatement>(
                *m_writeDatabase, QStringLiteral("SELECT COUNT(*) FROM TILES WHERE map_id = ? AND style_id = ? "
                                                 "AND tile_x = ? AND tile_y = ? AND tile_z = ?"));
        {
            // The block resets the counting statement before the insertion starts.
            StatementUse use(*m_countStatement);
            bindTileKey(*m_countStatement, m_mapId, m_styleId, spec);
            // Leaves the lambda only. The stored row is kept, and an eviction done above stands.
            if (m_countStatement->fetchRow() && m_countStatement->columnInt(0) > 0)
                return;
        }

        // Both layers may show the same map in the same style, each through a
        // cache of its own on this file: the other may have stored the tile
        // since the count, and its row stays.
        if (!m_insertStatement)
            m_insertStatement = std::make_unique<sqlite::SqliteStatement>(
                *m_writeDatabase, QStringLiteral("INSERT OR IGNORE INTO TILES (map_id, style_id, tile_x, tile_y, "
                                                 "tile_z, tile_data) VALUES (?, ?, ?, ?, ?, ?)"));
        StatementUse use(*m_insertStatement);
        bindTileKey(*m_insertStatement, m_mapId, m_styleId, spec);
        // The sixth parameter follows the five key values bound by bindTileKey().
        m_insertStatement->bindBlob(6, bytes);
        m_insertStatement->execute();
        // An ignored insertion changes no row, so the counter grows only for a tile that was
        // really added.
        if (m_writeDatabase->changes() > 0)
            ++m_tileCount;
    });
}

// Callers hold the write mutex, so the comparison and the assignment cannot interleave with
// another raise. With 7 current, a late 6 is ignored and 8 is taken.
void DatabaseCache::raiseTileVersion(int version)
{
    // A reset overtaken by a switch must not bring back the older version.
    if (version > m_tileVersion)
        m_tileVersion = version;
}

// Rows of the former style stay in the file and are found again when its id comes back, unless
// eviction has removed them.
void DatabaseCache::updateStyleId(qint64 styleId, int version)
{
    if (!m_map)
        return;
    QMutexLocker locker(&m_writeMutex);
    raiseTileVersion(version);
    m_styleId = styleId;
}

void DatabaseCache::updateTileVersion(int version)
{
    if (!m_map)
        return;
    QMutexLocker locker(&m_writeMutex);
    raiseTileVersion(version);
}

// Deletes the rows of the current style for every map in the file. The version is raised first, so
// tiles requested before the reset are refused even when the file is not open or the deletion
// fails.
void DatabaseCache::resetStyle(int version)
{
    if (!m_map)
        return;
    QMutexLocker locker(&m_writeMutex);
    raiseTileVersion(version);
    if (!m_writeDatabase)
        return;
    runHandled("Exception Occured:", [this] {
        try {
            m_writeDatabase->beginTransaction();
            sqlite::SqliteStatement remove(*m_writeDatabase, QStringLiteral("DELETE FROM TILES WHERE style_id = ?"));
            remove.bindInt64(1, m_styleId);
            remove.execute();
            m_writeDatabase->commitTransaction();
        } catch (const sqlite::SqliteException &) {
            // The style's rows stay as they were.
            if (m_writeDatabase->inTransaction()) {
                try {
                    m_writeDatabase->rollbackTransaction();
                } catch (const sqlite::SqliteException &rollbackFailure) {
                    qWarning().noquote() << "Rollback failed:" << rollbackFailure.message();
                }
            }
            // Passed on so that runHandled() logs the original failure. It also skips the recount,
            // which is not needed because the rows are unchanged.
            throw;
        }
        // Counted afresh after the commit, since the rows of other styles remain.
        m_tileCount = countTiles();
    });
}

// Empties the file for all maps and styles in it, and needs no map to do so.
void DatabaseCache::resetMap(int version)
{
    QMutexLocker locker(&m_writeMutex);
    raiseTileVersion(version);
    if (!m_writeDatabase)
        return;
    runHandled("Exception Occured:", [this] {
        m_writeDatabase->execute(QStringLiteral("DELETE FROM TILES;"));
        // VACUUM fails inside a transaction or beside a running statement on the same connection.
        // So these commands run one by one, and the kept statements must have been reset after
        // use.
        m_writeDatabase->execute(QStringLiteral("VACUUM;"));
        // Write the compacted pages back into the file, so that it shrinks now.
        sqlite::SqliteStatement checkpoint(*m_writeDatabase, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        checkpoint.execute();
        m_tileCount = 0;
    });
}
