#pragma once

#include <QMutex>
#include <QPointer>
#include <QSharedPointer>

#include <QtLocation/private/qabstractgeotilecache_p.h>
#include <QtLocation/private/qcache3q_p.h>
#include <QtLocation/private/qgeotilespec_p.h>

#include <atomic>
#include <memory>

class DatabaseCache;
class GlobalSettings;
class MapFileObject;
class MapStyleObject;

/**
 * The tile cache of one mapping engine, in place of Qt's file cache.
 *
 * Three levels: a texture cache of decoded images, a memory cache of encoded
 * bytes (both Qt Location's three-queue caches, costs in bytes), and the
 * current map's disk cache (DatabaseCache) when the map allows caching. Only
 * tiles of the current map and tile version are served and stored; every
 * lookup passes through the night-mode inversion when that setting is on,
 * while the levels keep the unfiltered tiles. Bytes that are no image, and
 * images larger than a tile can be (TileImageCheck), are stored nowhere and
 * never decoded.
 *
 * Lookups, insertions, budgets and switches take m_mutex. Disk writes run as
 * jobs on the global thread pool without it; each job shares the ownership of
 * the disk cache it writes to and writes nothing once this cache is gone.
 * The resets come from pool jobs and run their disk step (deleting rows,
 * compacting the file) after releasing m_mutex, so that the GUI thread's
 * lookups never wait for them.
 */
class QGeoCustomTileCache : public QAbstractGeoTileCache
{
    Q_OBJECT

public:
    explicit QGeoCustomTileCache(GlobalSettings *settings, QObject *parent = nullptr);
    ~QGeoCustomTileCache() override;

    /// The disk level keeps its own count of tiles: the disk budget is ignored and reads 0.
    void setMaxDiskUsage(int diskUsage) override;
    int maxDiskUsage() const override;
    int diskUsage() const override;

    void setMaxMemoryUsage(int memoryUsage) override;
    int maxMemoryUsage() const override;
    int memoryUsage() const override;

    void setMinTextureUsage(int textureUsage) override;
    void setExtraTextureUsage(int textureUsage) override;
    int maxTextureUsage() const override;
    int minTextureUsage() const override;
    int textureUsage() const override;

    /// Clears nothing: the levels follow the map switches instead.
    void clearAll() override;

    /// Costs are always byte sizes; the setters are ignored.
    void setCostStrategyDisk(CostStrategy costStrategy) override;
    CostStrategy costStrategyDisk() const override;
    void setCostStrategyMemory(CostStrategy costStrategy) override;
    CostStrategy costStrategyMemory() const override;
    void setCostStrategyTexture(CostStrategy costStrategy) override;
    CostStrategy costStrategyTexture() const override;

    /// The tile of @p spec from the texture, memory or disk level, night mode applied; null on a miss.
    QSharedPointer<QGeoTileTexture> get(const QGeoTileSpec &spec) override;
    /// Stores fetched @p bytes in the memory level and, by a pool job, the disk level, as @p areas allows.
    void insert(const QGeoTileSpec &spec, const QByteArray &bytes, const QString &format,
                QAbstractGeoTileCache::CacheAreas areas = QAbstractGeoTileCache::AllCaches) override;
    /// Nothing to prepare: the disk level opens on the first switchMap().
    void init() override;

    /// @p texture itself, or an inverted copy (alpha kept) while night mode is on.
    QSharedPointer<QGeoTileTexture> applyPostProcessingFilter(const QSharedPointer<QGeoTileTexture> &texture) const;

    /// The disk-cache key of a style: the style's row id, or 0 for maps shown without style.
    static qint64 getStyleIdForMap(MapFileObject *map, MapStyleObject *style);

    /**
     * Serves @p map from version @p version on, with a new disk level when the
     * map allows caching and is no multi-map without members in @p allMaps.
     */
    void switchMap(MapFileObject *map, MapStyleObject *style, int version, const QList<MapFileObject *> &allMaps);
    void switchStyle(MapStyleObject *style, int version);
    /// Serves nothing until the next switchMap().
    void disableMap(int version);
    /// Forgets the current style's tiles, the stored ones included.
    void resetStyle(int version);
    /// Forgets every tile of the current map, the stored ones included, and compacts its file.
    void resetMap(int version);

    /// The disk level of the current map, or null.
    QSharedPointer<DatabaseCache> databaseCache() const;

protected:
    void printStats() override;

private:
    /// One tile as it was fetched: encoded bytes and their format name (often empty).
    struct EncodedTile
    {
        QGeoTileSpec spec;
        QByteArray bytes;
        QString format;
    };

    void addToTextureCache(const QSharedPointer<QGeoTileTexture> &texture, const QGeoTileSpec &spec);
    void addToMemoryCache(const QGeoTileSpec &spec, const QByteArray &bytes, const QString &format);
    void clearMemoryLevels();
    void raiseTileVersion(int version);
    /// Empties the memory levels, then applies @p resetDiskLevel to the disk level outside m_mutex.
    void resetLevels(int version, void (DatabaseCache::*resetDiskLevel)(int));
    void applyTextureBudget();
    /// The body of a disk-insert job.
    static void insertTileIntoDatabaseInternal(const QSharedPointer<DatabaseCache> &databaseCache,
                                               const std::shared_ptr<const std::atomic_bool> &shutdown,
                                               const QGeoTileSpec &spec, const QByteArray &bytes);

    QCache3Q<QGeoTileSpec, EncodedTile> m_memoryCache;
    QCache3Q<QGeoTileSpec, QGeoTileTexture> m_textureCache;
    mutable QMutex m_mutex;
    QPointer<GlobalSettings> m_settings;
    QSharedPointer<DatabaseCache> m_databaseCache;
    QPointer<MapFileObject> m_map;
    QPointer<MapStyleObject> m_style;
    int m_tileVersion = -1;
    int m_minTextureUsage = 0;
    int m_extraTextureUsage = 0;
    /// Set by the destructor; shared with the disk-insert jobs, which may outlive this cache.
    std::shared_ptr<std::atomic_bool> m_shutdown;
    /// The longest side of a tile image it keeps (TileImageCheck::maxSide()).
    const int m_maxTileSide;
};
