/*
 * Settles which files on disk belong to one map record and deletes them without needing the record
 * again. of() copies the record's values and compares them once with the other maps; remove() and
 * removesMapFile() then work from that copy. The in-use marks are therefore only as current as the
 * call of of().
 */
#include "MapLibraryFiles.h"


#include <DataFolders.h>
#include <GlobalUtils.h>
#include <MapFileObject.h>
#include <PendingFiles.h>

#include <QFile>
#include <QtDebug>

namespace {

bool keepsNoFile(const MapFileObject &map)
{
    return map.isOnlineMap() || map.mapType() == MapFileObject::MapType_MapsforgeMultimap;
}

} // namespace

QString MapLibraryFiles::mapFile(const MapFileObject &map, const DataFolders &folders)
{
    if (keepsNoFile(map) || map.mapFilePath().isEmpty())
        return QString();
    return folders.toFullPath(DataFolders::OfflineMaps, map.mapFilePath(), false);
}

MapLibraryFiles MapLibraryFiles::of(const MapFileObject &map, const QList<MapFileObject *> &keepers,
                                    const DataFolders &folders)
{
    MapLibraryFiles files;
    files.dbRowId = map.dbRowId();
    files.supportsCaching = map.supportsCaching();
    files.cacheDatabaseFile = map.cacheDatabaseFile();

    files.fullMapFilePath = mapFile(map, folders);
    for (const MapFileObject *keeper : keepers) {
        // The list may hold the map itself, which would otherwise mark its own files as in use and
        // keep them.
        if (!keeper || keeper == &map)
            continue;
        if (!files.fullMapFilePath.isEmpty() && GlobalUtils::sameFile(mapFile(*keeper, folders), files.fullMapFilePath))
            files.mapFileInUse = true;
        // Cache names are compared as stored, not widened; a keeper with caching off does not hold
        // the file.
        if (keeper->supportsCaching() && !files.cacheDatabaseFile.isEmpty()
            && keeper->cacheDatabaseFile() == files.cacheDatabaseFile)
            files.cacheInUse = true;
    }
    return files;
}

void MapLibraryFiles::remove(bool withMapFile, const DataFolders &folders) const
{
    // Only a file the program placed goes: one the user keeps in the offline
    // maps folder or elsewhere, used where it lies, stays. Empty, after a
    // warning, for a path that would leave the folder.
    if (withMapFile && removesMapFile())
        PendingFiles::removePlaced(fullMapFilePath);

    // Comes after the map file's removal, so a cache that stays does not keep the map file.
    if (!supportsCaching || cacheInUse || cacheDatabaseFile.isEmpty())
        return;
    // Empty, after a warning, for anything but a bare file name.
    const QString cachePath = folders.toFullPath(DataFolders::DatabaseCache, cacheDatabaseFile, false);
    if (cachePath.isEmpty())
        return;
    // For a cache "a.db" this tries "a.db", "a.db-shm" and "a.db-wal"; the empty suffix is the
    // database itself.
    for (const QString &suffix : {QString(), QStringLiteral("-shm"), QStringLiteral("-wal")}) {
        const QString path = cachePath + suffix;
        if (QFile::exists(path) && !QFile::remove(path)) {
            qWarning().noquote()
                << "Error deleting map cache file (this can happen if no cache file has been created yet): " + cachePath;
        }
    }
}

bool MapLibraryFiles::removesMapFile() const
{
    // Whether the file is placed is asked afresh at each call, while the in-use mark dates from
    // of().
    return !fullMapFilePath.isEmpty() && !mapFileInUse && PendingFiles::isPlaced(fullMapFilePath);
}
