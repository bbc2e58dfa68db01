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
#include <MultiMapMembers.h>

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
    // While the row id still names the map.
    const QList<MapFileObject *> multiMaps = takeOutOfMultiMaps(map);
    m_database->deleteMap(map);
    removeMapFiles({map}, true);
    m_mapManager->set_selectedIndex(-1);
    // Their tiles were drawn with the deleted map's data.
    renewCachedTiles(multiMaps);
}

QList<MapFileObject *> GlobalMapHandler::multiMapsHolding(const MapFileObject *member) const
{
    QList<MapFileObject *> holding;
    for (MapFileObject *multiMap : m_mapManager->toList()) {
        if (multiMap->mapType() == MapFileObject::MapType_MapsforgeMultimap
            && MultiMapMembers::holds(multiMap->mapFilePath(), member->dbRowId()))
            holding.append(multiMap);
    }
    return holding;
}

QList<MapFileObject *> GlobalMapHandler::takeOutOfMultiMaps(const MapFileObject *member)
{
    const QList<MapFileObject *> holding = multiMapsHolding(member);
    for (MapFileObject *multiMap : holding) {
        multiMap->set_mapFilePath(MultiMapMembers::without(multiMap->mapFilePath(), member->dbRowId()));
        m_database->addMap(multiMap);
    }
    return holding;
}

void GlobalMapHandler::dropGoneMultiMapMembers()
{
    const QList<MapFileObject *> library = m_mapManager->toList();
    QSet<qint64> installed;
    for (const MapFileObject *map : library)
        installed.insert(map->dbRowId());
    const DataFolders folders = m_settings->dataFolders();
    for (MapFileObject *multiMap : library) {
        if (multiMap->mapType() != MapFileObject::MapType_MapsforgeMultimap)
            continue;
        QString members = multiMap->mapFilePath();
        for (qint64 id : MultiMapMembers::ids(members)) {
            if (id > 0 && !installed.contains(id))
                members = MultiMapMembers::without(members, id);
        }
        if (members == multiMap->mapFilePath())
            continue;
        // A map deleted before its multi-maps let go of it: its tiles may
        // still be in their caches, which no layer has opened yet.
        multiMap->set_mapFilePath(members);
        m_database->addMap(multiMap);
        MapLibraryFiles::of(*multiMap, {}, folders).remove(false, folders);
    }
}

void GlobalMapHandler::clearMapCache(MapFileObject *map, bool deleteMap)
{
    const QList<MapFileObject *> records = map ? QList<MapFileObject *>{map} : m_mapManager->toList();
    QList<MapFileObject *> unshown;
    for (MapFileObject *record : records) {
        if (!isShownInALayer(record))
            unshown.append(record);
    }
    removeMapFiles(unshown, deleteMap);
}

void GlobalMapHandler::removeMapFiles(const QList<MapFileObject *> &maps, bool deleteMaps)
{
    // What the job needs is copied here: the records and settings belong to this thread.
    const DataFolders folders = m_settings->dataFolders();
    const QList<MapFileObject *> library = m_mapManager->toList();
    QList<MapLibraryFiles> files;
    QList<QPointer<MapFileObject>> handled;
    for (MapFileObject *record : maps) {
        // A file another map still uses stays: after a deletion any other
        // map's, else the caches the layers have open.
        QList<MapFileObject *> keepers;
        for (MapFileObject *other : library) {
            if (other != record && (deleteMaps || isShownInALayer(other)))
                keepers.append(other);
        }
        files.append(MapLibraryFiles::of(*record, keepers, folders));
        handled.append(record);
    }

    m_longOperations.run(
        tr("Deleting map caches..."),
        [files, deleteMaps, folders] {
            for (const MapLibraryFiles &map : files)
                map.remove(deleteMaps, folders);
        },
        [this, handled, deleteMaps] {
            if (!deleteMaps)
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
    const QList<qint64> ids = MultiMapMembers::ids(maplistString);
    const QSet<qint64> members(ids.cbegin(), ids.cend());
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
