#pragma once

#include "MapInitializedEvent.h"
#include "QGeoTiledMappingManagerEngineGenericOnlineMap.h"

#include "GlobalSettings.h"
#include "MapFileObject.h"

#include <QtLocation/private/qgeotilespec_p.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

// Helpers shared by the tests of the geo-service plugin.
namespace PluginTestSupport {

/**
 * Qt's own tile cache empties "$XDG_CACHE_HOME/QtLocation" when it starts.
 * The plugin must never let Qt build it: every plugin test leaves a file
 * there first and checks at the end that it is still there.
 */
inline QString qtLocationSentinelPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/QtLocation/kept-by-every-test");
}

inline bool plantQtLocationSentinel()
{
    const QString path = qtLocationSentinelPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("still here") > 0;
}

inline bool qtLocationSentinelSurvived()
{
    QFile file(qtLocationSentinelPath());
    return file.open(QIODevice::ReadOnly) && file.readAll() == "still here";
}

/// An online map on @p urlTemplate whose tiles are cached in @p cacheFile (no disk level when empty).
inline MapFileObject *onlineMap(qlonglong dbRowId, const QString &urlTemplate, const QString &cacheFile,
                                int cacheSize = 1000, QObject *parent = nullptr)
{
    auto *map = new MapFileObject(dbRowId, MapFileObject::MapType_Online);
    map->setParent(parent);
    map->set_name(QStringLiteral("Test map %1").arg(dbRowId));
    map->set_mapFilePath(urlTemplate);
    map->set_cacheDatabaseFile(cacheFile);
    map->set_supportsCaching(!cacheFile.isEmpty());
    map->set_cacheSize(cacheSize);
    map->set_userAgent(QStringLiteral("OmbrelinTest/1.0"));
    return map;
}

/// The template of the test tiles that @p base serves below "/tiles/".
inline QString tileTemplate(const QUrl &base)
{
    return base.toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
}

/// Tile (@p x, @p y) at zoom @p z of the plugin's one map type, for tile version @p version.
inline QGeoTileSpec tileSpec(int z, int x, int y, int version)
{
    return QGeoTileSpec(QStringLiteral("genericonlinemap"), 1, z, x, y, version);
}

/// The schema of a tile disk cache file as the sqlite3 program prints it (".schema", trimmed).
inline QString cacheFileSchema()
{
    return QStringLiteral("CREATE TABLE DB_SETTINGS (id INTEGER PRIMARY KEY, app_key TEXT, app_value TEXT);\n"
                          "CREATE TABLE TILES (tile_id INTEGER PRIMARY KEY AUTOINCREMENT, map_id INTEGER, "
                          "style_id INTEGER, tile_x INTEGER, tile_y INTEGER, tile_z INTEGER, tile_format TEXT, "
                          "tile_data BLOB);\n"
                          "CREATE TABLE sqlite_sequence(name,seq);\n"
                          "CREATE UNIQUE INDEX index_tileslookup ON TILES (map_id, style_id, tile_x, tile_y, tile_z);");
}

/**
 * Registers each engine that announces itself, as the application core does:
 * install it as an event filter of the application. It consumes the events.
 */
class EngineCatcher : public QObject
{
public:
    QList<QGeoTiledMappingManagerEngineGenericOnlineMap *> engines;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != MapInitializedEvent::type())
            return QObject::eventFilter(watched, event);
        auto *announcement = static_cast<MapInitializedEvent *>(event);
        if (!announcement->isRemoval())
            engines.append(announcement->getPtrMapEngine());
        return true;
    }
};

/// The full path of a cache file name in the tile-cache folder.
inline QString cacheFilePath(const QString &cacheFile)
{
    return GlobalSettings::getInstance()->convertDatabaseCachePathToFullPath(cacheFile, false);
}

/// Removes a cache file with its write-ahead-log companions.
inline void removeCacheFile(const QString &cacheFile)
{
    const QString path = cacheFilePath(cacheFile);
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

} // namespace PluginTestSupport
