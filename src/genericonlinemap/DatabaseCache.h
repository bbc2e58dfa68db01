#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <atomic>
#include <memory>

class GlobalSettings;
class MapFileObject;
class QGeoTileSpec;
class QGeoTileTexture;

namespace sqlite {
class SqliteDatabase;
class SqliteStatement;
} // namespace sqlite

/**
 * The disk cache of one map's tiles: an SQLite file in the tile-cache folder,
 * named by the map's `cacheDatabaseFile`.
 *
 * The file holds the tables DB_SETTINGS (one row, "db_version" 1) and TILES
 * (tile_id, map_id, style_id, tile_x, tile_y, tile_z, tile_format, tile_data)
 * with the unique index index_tileslookup over (map_id, style_id, tile_x,
 * tile_y, tile_z), in write-ahead-log mode. Tiles of styled maps are keyed by
 * the render style as well, so one file keeps the tiles of every style.
 *
 * Tiles are read on the GUI thread through a read-only connection and written
 * from pool jobs through a read-write one, each under its own mutex; without
 * write-ahead logging a read takes the write mutex too. Only the current tile
 * version is read and written, and a version never moves backwards. The count
 * of rows is kept in memory; when it passes the map's `cacheSize`, the next
 * insertion first deletes the oldest rows, 50 per tile of excess.
 *
 * A cache whose file cannot be named or opened (no file name, a resource or a
 * path outside the tile-cache folder, an unwritable folder) says so once and
 * then stores and serves nothing. SQLite failures are logged and end the
 * operation; the file is never repaired or replaced.
 *
 * Held by shared pointer: the tile cache and each running disk-insert job own
 * it together, so a job never writes through a deleted connection.
 */
class DatabaseCache : public QObject
{
    Q_OBJECT

public:
    /**
     * Opens or creates the disk cache of @p map for the rows of @p styleId
     * (0 for maps without styles), accepting tiles of @p tileVersion.
     * Call it on the GUI thread: the file name is widened with the settings.
     */
    DatabaseCache(GlobalSettings *settings, MapFileObject *map, qint64 styleId, int tileVersion,
                  QObject *parent = nullptr);
    ~DatabaseCache() override;

    /// Whether the file is open; a closed cache stores and serves nothing.
    bool isOpen() const;
    /// The full path of the file; empty when the map has no usable file name.
    QString filePath() const { return m_filePath; }

    /// The tile of @p spec decoded, or null on a miss or when it is too large to be a tile. GUI thread.
    QSharedPointer<QGeoTileTexture> get(const QGeoTileSpec &spec);
    /// Stores the encoded tile @p bytes unless the tile is stored already or @p bytes is no tile image. Any thread.
    void insert(const QGeoTileSpec &spec, const QByteArray &bytes);

    /// From now on reads and writes the rows of @p styleId, with @p version.
    void updateStyleId(qint64 styleId, int version);
    /// From now on accepts @p version.
    void updateTileVersion(int version);
    /// Deletes the rows of the current style and accepts @p version.
    void resetStyle(int version);
    /// Deletes every row, compacts the file and accepts @p version.
    void resetMap(int version);

    /// Whether the file has a table named @p tableName (asked on the writing connection).
    bool existsTable(const QString &tableName);

    /// The rows of TILES as this object counts them.
    int tileCount() const;

private:
    void openConnections(const QString &path);
    void createSchema();
    void detectWriteAheadLog();
    /// Takes @p version unless a newer one is current; call with m_writeMutex held.
    void raiseTileVersion(int version);
    int countTiles();

    mutable QMutex m_writeMutex;
    QMutex m_readMutex;
    QPointer<GlobalSettings> m_settings;
    std::unique_ptr<sqlite::SqliteDatabase> m_writeDatabase;
    std::unique_ptr<sqlite::SqliteStatement> m_existsStatement;
    std::unique_ptr<sqlite::SqliteStatement> m_insertStatement;
    std::unique_ptr<sqlite::SqliteStatement> m_countStatement;
    std::unique_ptr<sqlite::SqliteStatement> m_evictStatement;
    std::unique_ptr<sqlite::SqliteDatabase> m_readDatabase;
    std::unique_ptr<sqlite::SqliteStatement> m_readStatement;
    QPointer<MapFileObject> m_map;
    const qint64 m_mapId;
    std::atomic<qint64> m_styleId;
    std::atomic<int> m_tileVersion;
    int m_tileCount = 0;
    bool m_walActive = false;
    QString m_filePath;
    /// The longest side of a tile image it stores or decodes (TileImageCheck).
    const int m_maxTileSide;
};
