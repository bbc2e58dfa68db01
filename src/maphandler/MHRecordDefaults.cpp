/*
 * Builds the record that the map handlers start from and picks an unused file name for its tile
 * cache.
 */
#include "MHRecordDefaults.h"

#include <DataFolders.h>
#include <GlobalUtils.h>

#include <QDateTime>

QString MHRecordDefaults::newCacheDatabaseFile(const DataFolders &folders)
{
    // Random, so that records made in the same second never share a cache file.
    const QString path = GlobalUtils::getNextValidFilename(folders.folder(DataFolders::DatabaseCache),
                                                           QStringLiteral("db_") + GlobalUtils::getRandomString(),
                                                           QStringLiteral("sqlite"));
    return folders.toStoredPath(DataFolders::DatabaseCache, path);
}

MapFileObject *MHRecordDefaults::createBlankRecord(qint64 dbRowId, MapFileObject::MapType mapType, int cacheSize,
                                                   bool supportsCaching, const DataFolders &folders)
{
    auto *record = new MapFileObject(dbRowId);
    record->set_mapType(mapType);
    // Stays for MBTiles and Locus records, whose handler sets no maximum zoom; a Mapsforge header
    // replaces it.
    record->set_maxZoom(22);
    record->set_cacheSize(cacheSize);
    record->set_supportsCaching(supportsCaching);
    record->set_timeModified(QDateTime::currentMSecsSinceEpoch());
    record->set_userAgent(QString());
    // Set even when caching is off, as for MBTiles and Locus records, so each blank record has a
    // cache name of its own.
    record->set_cacheDatabaseFile(newCacheDatabaseFile(folders));
    return record;
}
