// The map library's records: editor pickers, new, cloned, stored and deleted
// maps, tile caches and the members of multi-maps.

#include "GlobalMapHandler.h"

#include "MapLibraryFiles.h"
#include "MapManagerObject.h"

#include <DatabaseManager.h>
#include <DataFolders.h>
#include <GlobalSettings.h>
#include <MHMapsforge.h>
#include <MHRecordDefaults.h>

#include <QDateTime>
#include <QSet>
#include <QtDebug>

QStringList GlobalMapHandler::getSupportedMapTypes(bool online) const
{
    return MapFileObject::getSupportedMapTypes(online);
}

int GlobalMapHandler::getIndexForMapType(int mapType, bool online) const
{
    return MapFileObject::getIndexForMapType(MapFileObject::MapType(mapType), online);
}

QStringList GlobalMapHandler::getSupportedMapProjections() const
{
    return MapFileObject::getSupportedMapProjections();
}

MapFileObject *GlobalMapHandler::createNewEmptyOnlineMapFileObject(qlonglong dbRowId)
{
    // Every new online map has its own cache file from the start.
    return new MapFileObject(
        dbRowId, MapFileObject::MapType_Online, QString(), QString(), QString(),
        MHRecordDefaults::newCacheDatabaseFile(m_settings->dataFolders()), true, 1.0f, 51.47, 0.0, 1, 51.47, 0.0, 1,
        22, QString(), QStringLiteral("Ombrelin Map Application"), 0, QDateTime::currentMSecsSinceEpoch(), QString(),
        200, QGeoRectangle(QGeoCoordinate(85, -180), QGeoCoordinate(-85, 180)), QString(), QString(), QString(),
        QByteArray(), MapFileObject::EPSG_4326);
}

MapFileObject *GlobalMapHandler::createNewEmptyMapsforgeMultiFileObject(qlonglong dbRowId)
{
    return MHMapsforge::createNewEmptyMapsforgeFileObject(dbRowId, m_settings->dataFolders(),
                                                          MapFileObject::MapType_MapsforgeMultimap);
}

void GlobalMapHandler::cloneMap(MapFileObject *map)
{
    if (!map) {
        qWarning("cloneMap: no map given");
        return;
    }
    MapFileObject *copy = map->clone(false);
    copy->set_name(map->name() + QLatin1Char(' ') + tr("(Clone)"));
    if (copy->supportsCaching())
        copy->set_cacheDatabaseFile(MHRecordDefaults::newCacheDatabaseFile(m_settings->dataFolders()));
    m_database->addMap(copy);
    m_mapManager->prepend(copy);
    m_mapManager->setSelectedIndexFromMap(copy);
}

void GlobalMapHandler::deleteMap(MapFileObject *map)
{
    if (!map) {
        qWarning("deleteMap: no map given");
        return;
    }
    // Its files would stay in use, and its record would stay listed without a row.
    if (isShownInALayer(map)) {
        qWarning().noquote() << "deleteMap: the map is shown in a map layer and stays:" << map->name();
        return;
    }
    m_database->deleteMap(map);
    clearMapCache(map, true);
    m_mapManager->set_selectedIndex(-1);
}

void GlobalMapHandler::clearMapCache(MapFileObject *map, bool deleteMap)
{
    // What the job needs is copied here: the records and settings belong to this thread.
    const QList<MapFileObject *> records = map ? QList<MapFileObject *>{map} : m_mapManager->toList();
    QList<MapLibraryFiles> files;
    QList<QPointer<MapFileObject>> handled;
    for (MapFileObject *record : records) {
        if (isShownInALayer(record))
            continue;
        files.append(MapLibraryFiles::of(*record));
        handled.append(record);
    }
    const DataFolders folders = m_settings->dataFolders();

    m_longOperations.run(
        tr("Deleting map caches..."),
        [files, deleteMap, folders] {
            for (const MapLibraryFiles &map : files)
                map.remove(deleteMap, folders);
        },
        [this, handled, deleteMap] {
            if (!deleteMap)
                return;
            for (const QPointer<MapFileObject> &record : handled) {
                if (record)
                    Q_EMIT signal_mapDeleted(record);
            }
        });
}

void GlobalMapHandler::saveMapObject(MapFileObject *map)
{
    if (!map) {
        qWarning("saveMapObject: no map given");
        return;
    }
    const bool isNew = map->dbRowId() < 0;
    m_database->addMap(map);
    if (isNew)
        m_mapManager->prepend(map);
    m_mapManager->setSelectedIndexFromMap(map);
}

void GlobalMapHandler::updateCheckedStateForMultimapList(const QString &maplistString)
{
    QSet<qlonglong> members;
    // Empty parts and parts that are no number count as 0, which no stored map has.
    for (const QString &part : maplistString.split(QLatin1Char(',')))
        members.insert(part.toLongLong());
    for (MapFileObject *map : m_mapManager->toList())
        map->set_checked(members.contains(map->dbRowId()));
}

QString GlobalMapHandler::getMultimapListFromCheckedState() const
{
    QStringList members;
    for (const MapFileObject *map : m_mapManager->toList()) {
        if (map->checked())
            members << QString::number(map->dbRowId());
    }
    return members.join(QLatin1Char(','));
}
