// The map library's records: editor pickers, new, cloned, stored and deleted
// maps, tile caches and the members of multi-maps.

#include "GlobalMapHandler.h"

#include "MapLibraryFiles.h"
#include "MapManagerObject.h"

#include <AbstractBackgroundDownloader.h>
#include <DatabaseManager.h>
#include <DataFolders.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <MHMapsforge.h>
#include <MHRecordDefaults.h>
#include <MultiMapMembers.h>

#include <QDateTime>
#include <QSet>
#include <QtDebug>

#include <memory>
#include <vector>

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
    if (!m_database->addMap(copy)) {
        delete copy;
        showRefusedWrite(tr("The map \"%1\" was not cloned.").arg(map->name()));
        return;
    }
    m_mapManager->prepend(copy);
    m_mapManager->setSelectedIndexFromMap(copy);
}

void GlobalMapHandler::deleteMap(MapFileObject *map)
{
    if (!map) {
        qWarning("deleteMap: no map given");
        return;
    }
    // Its files would stay in use, and its record would stay listed without a
    // row. The row's menu offers no deletion then, but a layer may have taken
    // the map while the deletion's question waited for its answer.
    if (isShownInALayer(map)) {
        qWarning().noquote() << "deleteMap: the map is shown in a map layer and stays:" << map->name();
        showMessagebox(tr("The map \"%1\" stays: it is shown in a map layer.").arg(map->name()),
                       GlobalLanguageHandler::getInstance()->errorTitle());
        return;
    }
    // The row goes first, with the map's place in its multi-maps: only once
    // it is gone do the files, the list and the multi-maps in memory change.
    // A refused write leaves all as it was.
    const QList<MapFileObject *> multiMaps = multiMapsHolding(map);
    std::vector<std::unique_ptr<MapFileObject>> changed;
    QList<MapFileObject *> changedMaps;
    for (const MapFileObject *multiMap : multiMaps) {
        changed.emplace_back(multiMap->clone(true));
        changed.back()->set_mapFilePath(MultiMapMembers::without(multiMap->mapFilePath(), map->dbRowId()));
        changedMaps.append(changed.back().get());
    }
    if (!m_database->deleteMap(map, changedMaps)) {
        showRefusedWrite(tr("The map \"%1\" was not deleted.").arg(map->name()));
        return;
    }
    for (int i = 0; i < multiMaps.size(); ++i)
        multiMaps.at(i)->set_mapFilePath(changedMaps.at(i)->mapFilePath());
    removeMapFiles({map}, true);
    m_mapManager->set_selectedIndex(-1);
    // Their tiles were drawn with the deleted map's data.
    renewCachedTiles(multiMaps);
}

bool GlobalMapHandler::deletingMapKeepsItsFile(MapFileObject *map) const
{
    if (!map)
        return false;
    const MapLibraryFiles files = MapLibraryFiles::of(*map, m_mapManager->toList(), m_settings->dataFolders());
    return !files.fullMapFilePath.isEmpty() && !files.removesMapFile();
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
        // still be in their caches, which no layer has opened yet. Left as
        // stored when the database refuses, for the next start to try again.
        const QString stored = multiMap->mapFilePath();
        multiMap->set_mapFilePath(members);
        if (!m_database->addMap(multiMap)) {
            qWarning().noquote() << "The multi-map keeps the maps that are gone until the next start:"
                                 << multiMap->name();
            multiMap->set_mapFilePath(stored);
            continue;
        }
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
        // A file no row names any more is no download's to renew.
        const QString file = files.constLast().fullMapFilePath;
        if (deleteMaps && m_backgroundDownloader && !file.isEmpty() && mapsUsingFile(file).isEmpty())
            m_backgroundDownloader->libraryFileDropped(file);
    }

    m_longOperations.run(
        NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Deleting map caches...")),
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

bool GlobalMapHandler::saveMapObject(MapFileObject *map)
{
    if (!map) {
        qWarning("saveMapObject: no map given");
        return false;
    }
    const bool isNew = map->dbRowId() < 0;
    if (!m_database->addMap(map)) {
        showRefusedWrite(tr("The map \"%1\" was not saved.").arg(map->name()));
        return false;
    }
    if (isNew)
        m_mapManager->prepend(map);
    m_mapManager->setSelectedIndexFromMap(map);
    return true;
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
