#pragma once

#include <QList>
#include <QString>

class DataFolders;
class MapFileObject;

/**
 * The files of a map record that the map library deletes: its offline map
 * file when the program placed it (unpacked, copied or downloaded it; a map
 * file of the user's, used where it lies, stays) and its tile-cache database
 * with the two write-ahead-log companions.
 * Values copied from the record on the GUI thread, so that a background job
 * can delete the files while the record changes or goes.
 */
struct MapLibraryFiles
{
    /**
     * The values of @p map that say which files are its own. A file that a
     * map of @p keepers uses as well (the same map file, or the same cache
     * file of a map with caching) is marked in use: it stays.
     */
    static MapLibraryFiles of(const MapFileObject &map, const QList<MapFileObject *> &keepers,
                              const DataFolders &folders);

    /// The full path of @p map's offline map file; empty for a map that keeps none (online maps, multi-maps).
    static QString mapFile(const MapFileObject &map, const DataFolders &folders);

    /**
     * Deletes, where they exist and are not in use, the offline map file
     * (with @p withMapFile, when the program placed it:
     * PendingFiles::removePlaced()) and the cache files (for a map with
     * caching). Paths are widened with @p folders and never leave their
     * folder: a stored path that would ("../x", a cache name that is no bare
     * file name) deletes nothing, with a warning. Failures are logged and the
     * next file is tried.
     */
    void remove(bool withMapFile, const DataFolders &folders) const;

    /// Whether remove() with the map file removes it: the program placed it, and no other map uses it.
    bool removesMapFile() const;

    qlonglong dbRowId = -1;
    /// The map's file widened (see mapFile()); empty for a map without one (online, online overlay, WMS,
    /// multi-map) and for a stored path that would leave its folder.
    QString fullMapFilePath;
    bool supportsCaching = false;
    QString cacheDatabaseFile;
    /// Another map uses the map file: it stays.
    bool mapFileInUse = false;
    /// Another map with caching uses the cache file: it stays.
    bool cacheInUse = false;
};
