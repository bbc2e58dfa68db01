#pragma once

#include <MapFileObject.h>

#include <QString>

class DataFolders;

namespace sqlite {
class SqliteDatabase;
} // namespace sqlite

/**
 * Recognises offline raster tile files in SQLite form, MBTiles files
 * (".mbtiles") and Locus files (".sqlitedb"), by their tables and columns,
 * and describes them as map records: type, name, comment, box, default
 * position and zoom, path, size and time.
 *
 * The files are the user's, from anywhere: they are opened read-only as
 * untrusted databases (only regular files, each statement ended after the
 * SQLite layer's time limit, so that a view that never ends makes the file
 * unrecognised), and any value read from them may be hostile. A zoom
 * level outside 0 to 30, tile numbers outside their zoom level or values of
 * the wrong type give no box from the tiles; a missing or invalid box becomes
 * the world from 80° N to 80° S, with a warning.
 *
 * Static operations without state; they write nothing. Records come without
 * parent and belong to the caller. They may run on any thread.
 */
class MHSQLiteMaps
{
public:
    /**
     * A record for the tile file at the full path @p path, or null when it is
     * neither a recognisable MBTiles file named ".mbtiles" nor a recognisable
     * Locus file named ".sqlitedb" (letter case ignored), or when an SQL
     * error occurred (logged as three warnings).
     */
    static MapFileObject *createMapFileObject(const QString &path, const DataFolders &folders);

    /**
     * A blank record of @p mapType with caching off, cache size 0 and
     * maximum zoom 22, and without name.
     */
    static MapFileObject *createNewEmptyMapsFileObject(qint64 dbRowId, const DataFolders &folders,
                                                       MapFileObject::MapType mapType);

private:
    // The recognitions throw the SQLite layer's exceptions; createMapFileObject() catches them.
    static MapFileObject *checkForMBTilesFormat(sqlite::SqliteDatabase &database, const DataFolders &folders);
    static MapFileObject *checkForLocusSQLiteFormat(sqlite::SqliteDatabase &database, const DataFolders &folders);
    /// Whether the database has a table or a view named @p tableName.
    static bool existsTable(const QString &tableName, sqlite::SqliteDatabase &database);
};
