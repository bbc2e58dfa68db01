#pragma once

#include <MapFileObject.h>

#include <QCoreApplication>
#include <QPointer>
#include <QString>

class DataFolders;

/**
 * Turns Mapsforge binary map files into map records: a record for a file, the
 * blank record every Mapsforge map and multi-map starts from, and a refresh
 * of a record from its file's header.
 *
 * Static operations without state; they write no database. Records come
 * without parent and belong to the caller. Paths are placed with a copy of
 * the data folders, so the operations may run on any thread.
 */
class MHMapsforge
{
    Q_DECLARE_TR_FUNCTIONS(MHMapsforge)

public:
    /**
     * A record of type MapType_Mapsforge for the map file at the full path
     * @p path, named after the file (its name up to the first "."), with the
     * header's size, date, box, comment, start position and zoom, zoom range
     * and languages. Null when the file cannot be opened or its format version
     * is below 3.
     */
    static MapFileObject *createMapFileObject(const QString &path, const DataFolders &folders);

    /**
     * A blank record of @p mapType with caching on, cache size 100 and
     * maximum zoom 22; a multi-map is named "Mapsforge multi map".
     */
    static MapFileObject *createNewEmptyMapsforgeFileObject(qint64 dbRowId, const DataFolders &folders,
                                                            MapFileObject::MapType mapType);

    /**
     * Reads the header of the map file at @p fullPath (the record's widened
     * `mapFilePath`) on the calling thread, typically a background job, and
     * hands size, date, box, start position and zoom, zoom range and
     * languages to @p map on the GUI thread; name, path, comment and the
     * cache properties stay. Nothing changes when the file cannot be read or
     * the record is gone by then. Make @p map on the GUI thread.
     */
    static void refreshMap(const QPointer<MapFileObject> &map, const QString &fullPath);
};
