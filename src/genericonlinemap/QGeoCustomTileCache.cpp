/*
 * Answers tile lookups from the quickest level that holds the tile, and puts hits from the memory
 * and disk levels into the texture cache for the next time. Fetched bytes enter through insert(),
 * which fills the memory and disk levels; they are decoded into a texture only when get() asks for
 * them. The current map and m_tileVersion gate both paths, so the switches and resets control what
 * can be served by changing these two under m_mutex. The private helpers that touch the levels or
 * the version take no lock themselves and expect the caller to hold that mutex, which is not
 * recursive.
 */
#include "QGeoCustomTileCache.h"

#include "DatabaseCache.h"
#include "TileImageCheck.h"

#include "GlobalSettings.h"
#include "MFGraphicEnums.h"
#include "MapFileObject.h"
#include "MapStyleObject.h"
#include "MultiMapMembers.h"
#include "QMFCanvas.h"

#include <QDebug>
#include <QImage>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// A three-queue cache with budget n keeps at least n / 3 of new entries and at
// most n / 5 of once-popular ones.
template<typename Cache>
void setBudget(Cache &cache, int budget)
{
    // The divisions round down: a budget of 100 gives 33 and 20.
    cache.setMaxCost(budget, budget / 3, budget / 5);
}

int imageCost(const QImage &image)
{
    // Decoded size in bytes: 256 x 256 pixels at 32 bits cost 262144, however small the encoded
    // file was. A null image costs 0.
    return image.width() * image.height() * image.depth() / 8;
}

} // namespace

// The settings must not be null here, although m_settings may become null later. The largest tile
// side is worked out once and holds for the cache's lifetime.
QGeoCustomTileCache::QGeoCustomTileCache(GlobalSettings *settings, QObject *parent)
    : QAbstractGeoTileCache(parent)
    , m_settings(settings)
    , m_shutdown(std::make_shared<std::atomic_bool>(false))
    , m_maxTileSide(TileImageCheck::maxSide(*settings))
{
    setMaxMemoryUsage(settings->mapViewMaxMemorySize());
    setExtraTextureUsage(settings->mapViewMaxTextureMemorySize());
}

QGeoCustomTileCache::~QGeoCustomTileCache()
{
    // A disk job that has already passed its check of the flag still finishes its write, on the
    // disk cache it shares.
    QMutexLocker locker(&m_mutex);
    *m_shutdown = true;
}

void QGeoCustomTileCache::setMaxDiskUsage(int diskUsage)
{
    Q_UNUSED(diskUsage)
}

int QGeoCustomTileCache::maxDiskUsage() const
{
    return 0;
}

int QGeoCustomTileCache::diskUsage() const
{
    return 0;
}

void QGeoCustomTileCache::setMaxMemoryUsage(int memoryUsage)
{
    QMutexLocker locker(&m_mutex);
    setBudget(m_memoryCache, memoryUsage);
}

int QGeoCustomTileCache::maxMemoryUsage() const
{
    QMutexLocker locker(&m_mutex);
    return m_memoryCache.maxCost();
}

int QGeoCustomTileCache::memoryUsage() const
{
    QMutexLocker locker(&m_mutex);
    return m_memoryCache.totalCost();
}

void QGeoCustomTileCache::setMinTextureUsage(int textureUsage)
{
    QMutexLocker locker(&m_mutex);
    m_minTextureUsage = textureUsage;
    applyTextureBudget();
}

void QGeoCustomTileCache::setExtraTextureUsage(int textureUsage)
{
    QMutexLocker locker(&m_mutex);
    m_extraTextureUsage = textureUsage;
    applyTextureBudget();
}

// Called with m_mutex held whenever either part changes. A minimum of 40 and an extra of 20 make a
// budget of 60, with at least 20 for new entries and at most 12 for once-popular ones.
void QGeoCustomTileCache::applyTextureBudget()
{
    setBudget(m_textureCache, m_minTextureUsage + m_extraTextureUsage);
}

int QGeoCustomTileCache::maxTextureUsage() const
{
    QMutexLocker locker(&m_mutex);
    return m_textureCache.maxCost();
}

int QGeoCustomTileCache::minTextureUsage() const
{
    QMutexLocker locker(&m_mutex);
    return m_minTextureUsage;
}

int QGeoCustomTileCache::textureUsage() const
{
    QMutexLocker locker(&m_mutex);
    return m_textureCache.totalCost();
}

void QGeoCustomTileCache::clearAll()
{
    qDebug("QGeoCustomTileCache::clearAll() not implemented");
}

void QGeoCustomTileCache::setCostStrategyDisk(CostStrategy costStrategy)
{
    Q_UNUSED(costStrategy)
}

QAbstractGeoTileCache::CostStrategy QGeoCustomTileCache::costStrategyDisk() const
{
    return ByteSize;
}

void QGeoCustomTileCache::setCostStrategyMemory(CostStrategy costStrategy)
{
    Q_UNUSED(costStrategy)
}

QAbstractGeoTileCache::CostStrategy QGeoCustomTileCache::costStrategyMemory() const
{
    return ByteSize;
}

void QGeoCustomTileCache::setCostStrategyTexture(CostStrategy costStrategy)
{
    Q_UNUSED(costStrategy)
}

QAbstractGeoTileCache::CostStrategy QGeoCustomTileCache::costStrategyTexture() const
{
    return ByteSize;
}

void QGeoCustomTileCache::init()
{
}

void QGeoCustomTileCache::printStats()
{
    QMutexLocker locker(&m_mutex);
    m_textureCache.printStats();
    m_memoryCache.printStats();
}

QSharedPointer<QGeoTileTexture> QGeoCustomTileCache::get(const QGeoTileSpec &spec)
{
    QMutexLocker locker(&m_mutex);
    // m_map is null after disableMap(), and also once the map object has been deleted; either way
    // every lookup is a miss.
    if (spec.version() != m_tileVersion || !m_map)
        return {};

    if (const QSharedPointer<QGeoTileTexture> texture = m_textureCache.object(spec))
        return applyPostProcessingFilter(texture);

    if (const QSharedPointer<EncodedTile> encoded = m_memoryCache.object(spec)) {
        QSharedPointer<QGeoTileTexture> texture(new QGeoTileTexture);
        // Decoding happens on the first lookup, not in insert(), so tiles that are never shown
        // cost no decoding.
        texture->image = TileImageCheck::decode(encoded->bytes, m_maxTileSide);
        if (texture->image.isNull()) {
            handleError(spec, QStringLiteral("Problem with tile image from memory cache"));
            return {};
        }
        texture->spec = spec;
        texture->textureBound = false;
        // The unfiltered image is cached and the filter applied on the way out, so a change of
        // night mode shows at the next lookup without clearing a level.
        addToTextureCache(texture, spec);
        return applyPostProcessingFilter(texture);
    }

    // A disk hit goes to the texture cache only; the memory level is filled by insert() alone.
    if (m_databaseCache) {
        if (const QSharedPointer<QGeoTileTexture> texture = m_databaseCache->get(spec)) {
            addToTextureCache(texture, spec);
            return applyPostProcessingFilter(texture);
        }
    }
    return {};
}

void QGeoCustomTileCache::insert(const QGeoTileSpec &spec, const QByteArray &bytes, const QString &format,
                                 QAbstractGeoTileCache::CacheAreas areas)
{
    QMutexLocker locker(&m_mutex);
    // Drops replies overtaken by a switch: a tile requested at version 4 that arrives after the
    // switch to version 5 is not stored. Empty bytes, the answer for a multi-map without members,
    // are not kept either.
    if (bytes.isEmpty() || spec.version() != m_tileVersion || !m_map)
        return;
    // An error page kept as a tile would be served again and again, an image
    // bomb decoded again and again.
    if (!TileImageCheck::isImage(bytes, m_maxTileSide))
        return;

    // The job is a static function with its own copies of its arguments, so it needs neither this
    // object nor m_mutex and survives a map switch.
    if (areas.testFlag(QAbstractGeoTileCache::DiskCache) && m_databaseCache)
        QtConcurrent::run(QThreadPool::globalInstance(), &QGeoCustomTileCache::insertTileIntoDatabaseInternal,
                          m_databaseCache, std::shared_ptr<const std::atomic_bool>(m_shutdown), spec, bytes);
    if (areas.testFlag(QAbstractGeoTileCache::MemoryCache))
        addToMemoryCache(spec, bytes, format);
}

void QGeoCustomTileCache::insertTileIntoDatabaseInternal(const QSharedPointer<DatabaseCache> &databaseCache,
                                                         const std::shared_ptr<const std::atomic_bool> &shutdown,
                                                         const QGeoTileSpec &spec, const QByteArray &bytes)
{
    // The flag is read when the job starts, not when it is queued, so jobs still waiting when the
    // cache is destroyed end without writing.
    if (databaseCache && !*shutdown)
        databaseCache->insert(spec, bytes);
}

QSharedPointer<QGeoTileTexture> QGeoCustomTileCache::applyPostProcessingFilter(
    const QSharedPointer<QGeoTileTexture> &texture) const
{
    // With night mode off the cached texture itself is returned, so a caller that changed it would
    // change the cached tile.
    if (!m_settings || !m_settings->nightModeEnabled())
        return texture;
    // A new texture is needed because the cached one must keep its original colours.
    QSharedPointer<QGeoTileTexture> filtered(new QGeoTileTexture);
    filtered->spec = texture->spec;
    filtered->textureBound = texture->textureBound;
    filtered->image = QMFCanvas::applyFilter(texture->image, MFFilter::INVERT);
    return filtered;
}

void QGeoCustomTileCache::addToTextureCache(const QSharedPointer<QGeoTileTexture> &texture, const QGeoTileSpec &spec)
{
    m_textureCache.insert(spec, texture, imageCost(texture->image));
}

void QGeoCustomTileCache::addToMemoryCache(const QGeoTileSpec &spec, const QByteArray &bytes, const QString &format)
{
    QSharedPointer<EncodedTile> tile(new EncodedTile{spec, bytes, format});
    // The cost is the encoded size, so this level holds far more tiles per byte of budget than the
    // texture cache does.
    m_memoryCache.insert(spec, tile, bytes.size());
}

void QGeoCustomTileCache::clearMemoryLevels()
{
    m_textureCache.clear();
    m_memoryCache.clear();
}

// At version 7, a late reset with 6 leaves 7, while 8 is taken. The initial -1 lets a first
// version of 0 through.
void QGeoCustomTileCache::raiseTileVersion(int version)
{
    // A reset overtaken by a switch keeps the switch's newer version.
    if (version > m_tileVersion)
        m_tileVersion = version;
}

qint64 QGeoCustomTileCache::getStyleIdForMap(MapFileObject *map, MapStyleObject *style)
{
    Q_UNUSED(map)
    return style ? style->dbRowId() : 0;
}

void QGeoCustomTileCache::switchMap(MapFileObject *map, MapStyleObject *style, int version,
                                    const QList<MapFileObject *> &allMaps)
{
    // A multi-map without members draws nothing: its file may still hold
    // tiles of maps that are gone, which must not show.
    const bool drawsNothing = map && map->mapType() == MapFileObject::MapType_MapsforgeMultimap
        && MultiMapMembers::installed(*map, allMaps).isEmpty();
    // The member check above uses only the arguments, so it is done before lookups are blocked.
    QMutexLocker locker(&m_mutex);
    // Running disk-insert jobs keep the old disk level until they are done.
    m_databaseCache.reset();
    clearMemoryLevels();
    m_map = map;
    m_style = style;
    // Raised before the disk level is created, which receives m_tileVersion and not the argument,
    // so both agree even if a higher version was kept.
    raiseTileVersion(version);
    if (map && !drawsNothing && map->supportsCaching() && map->cacheSize() > 0)
        m_databaseCache.reset(new DatabaseCache(m_settings, map, getStyleIdForMap(map, style), m_tileVersion));
}

void QGeoCustomTileCache::switchStyle(MapStyleObject *style, int version)
{
    QMutexLocker locker(&m_mutex);
    clearMemoryLevels();
    m_style = style;
    raiseTileVersion(version);
    // The map is the same, so its disk level stays open and is only pointed at the new style's id.
    if (m_databaseCache)
        m_databaseCache->updateStyleId(getStyleIdForMap(m_map, style), m_tileVersion);
}

void QGeoCustomTileCache::disableMap(int version)
{
    Q_UNUSED(version)
    QMutexLocker locker(&m_mutex);
    m_databaseCache.reset();
    // This alone stops the cache: get() and insert() both refuse without a map, so the version
    // need not change.
    m_map.clear();
    clearMemoryLevels();
}

void QGeoCustomTileCache::resetStyle(int version)
{
    resetLevels(version, &DatabaseCache::resetStyle);
}

void QGeoCustomTileCache::resetMap(int version)
{
    resetLevels(version, &DatabaseCache::resetMap);
}

void QGeoCustomTileCache::resetLevels(int version, void (DatabaseCache::*resetDiskLevel)(int))
{
    QSharedPointer<DatabaseCache> databaseCache;
    {
        // Raising the version and clearing happen under one lock, so no insert() of an old tile
        // can slip in between and refill the memory level.
        QMutexLocker locker(&m_mutex);
        raiseTileVersion(version);
        clearMemoryLevels();
        // This shared pointer keeps the disk level alive through the reset even if switchMap()
        // drops it meanwhile.
        databaseCache = m_databaseCache;
    }
    // The disk work may take long (VACUUM): lookups must not wait for it.
    if (databaseCache)
        (databaseCache.data()->*resetDiskLevel)(version);
}

// The caller shares ownership: the returned cache stays valid after a map switch, though it may
// then no longer be the current one.
QSharedPointer<DatabaseCache> QGeoCustomTileCache::databaseCache() const
{
    QMutexLocker locker(&m_mutex);
    return m_databaseCache;
}
