#pragma once

#include <QString>

class DataFolders;
class MapFileObject;

/**
 * The files of a map record that the map library deletes: its offline map
 * file and its tile-cache database with the two write-ahead-log companions.
 * Values copied from the record on the GUI thread, so that a background job
 * can delete the files while the record changes or goes.
 */
struct MapLibraryFiles
{
    /// The values of @p map that say which files are its own.
    static MapLibraryFiles of(const MapFileObject &map);

    /**
     * Deletes, where they exist, the offline map file (with @p withMapFile,
     * for a map kept in a file given by a relative path) and the cache files
     * (for a map with caching). Paths are widened with @p folders and never
     * leave their folder: a stored path that would ("../x", a cache name
     * that is no bare file name) deletes nothing, with a warning. Failures
     * are logged and the next file is tried.
     */
    void remove(bool withMapFile, const DataFolders &folders) const;

    qlonglong dbRowId = -1;
    /// Online, online overlay, WMS or multi-map: `mapFilePath` names no file.
    bool withoutFile = true;
    QString mapFilePath;
    bool supportsCaching = false;
    QString cacheDatabaseFile;
};
