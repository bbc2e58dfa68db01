#pragma once

#include <MapFileObject.h>

class DataFolders;

/** What the offline map handlers' records share. */
namespace MHRecordDefaults {

/**
 * A new record without parent, with the values of an unfilled record, then
 * set in this order: @p mapType, maximum zoom 22, @p cacheSize,
 * @p supportsCaching, the current time as `timeModified`, an empty user agent
 * and newCacheDatabaseFile().
 */
/**
 * The name of a new tile-cache database: "db_", 40 random hex digits and
 * ".sqlite", the first free such name in the tile-cache folder of @p folders,
 * as records keep it (the bare file name). No file is created.
 */
QString newCacheDatabaseFile(const DataFolders &folders);

MapFileObject *createBlankRecord(qint64 dbRowId, MapFileObject::MapType mapType, int cacheSize, bool supportsCaching,
                                 const DataFolders &folders);

} // namespace MHRecordDefaults
