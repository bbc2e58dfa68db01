#include "MapLibraryFiles.h"

#include <DataFolders.h>
#include <MapFileObject.h>

#include <QDir>
#include <QFile>
#include <QtDebug>

MapLibraryFiles MapLibraryFiles::of(const MapFileObject &map)
{
    MapLibraryFiles files;
    files.dbRowId = map.dbRowId();
    files.withoutFile = map.isOnlineMap() || map.mapType() == MapFileObject::MapType_MapsforgeMultimap;
    files.mapFilePath = map.mapFilePath();
    files.supportsCaching = map.supportsCaching();
    files.cacheDatabaseFile = map.cacheDatabaseFile();
    return files;
}

void MapLibraryFiles::remove(bool withMapFile, const DataFolders &folders) const
{
    // A map file given by an absolute path lies outside the offline maps
    // folder, where the user keeps it: never deleted.
    if (withMapFile && !withoutFile && !mapFilePath.isEmpty() && QDir::isRelativePath(mapFilePath)) {
        // Empty, after a warning, for a path that would leave the folder; the
        // canonical test also catches a linked sub-folder that leads out of it.
        const QString path = folders.toFullPath(DataFolders::OfflineMaps, mapFilePath, false);
        if (!path.isEmpty() && QFile::exists(path)) {
            if (!folders.contains(DataFolders::OfflineMaps, path)) {
                qWarning().noquote() << "Not deleting a map file outside the offline maps folder:" << path;
            } else if (!QFile::remove(path)) {
                qWarning().noquote()
                    << "Error deleting offline map file (this can happen if the file has been manually deleted): "
                        + path;
            }
        }
    }

    if (!supportsCaching || cacheDatabaseFile.isEmpty())
        return;
    // Empty, after a warning, for anything but a bare file name.
    const QString cachePath = folders.toFullPath(DataFolders::DatabaseCache, cacheDatabaseFile, false);
    if (cachePath.isEmpty())
        return;
    for (const QString &suffix : {QString(), QStringLiteral("-shm"), QStringLiteral("-wal")}) {
        const QString path = cachePath + suffix;
        if (QFile::exists(path) && !QFile::remove(path)) {
            qWarning().noquote()
                << "Error deleting map cache file (this can happen if no cache file has been created yet): " + cachePath;
        }
    }
}
