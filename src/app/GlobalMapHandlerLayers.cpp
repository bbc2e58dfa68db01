// The two map layers: which map and style each engine shows, their resets,
// the remembered view, and the engines' messages.

#include "GlobalMapHandler.h"

#include "MapManagerObject.h"
#include "MapStyleManagerObject.h"

#include <DatabaseManager.h>
#include <DataFolders.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <MHMapsforge.h>
#include <MultiMapMembers.h>
#include <QGeoTiledMappingManagerEngineGenericOnlineMap.h>

#include <QLoggingCategory>
#include <QtDebug>

#include <functional>

// Which map each layer loads; debug lines are shown on request only
// (QT_LOGGING_RULES="ombrelin.app.layers.debug=true").
Q_LOGGING_CATEGORY(lcMapLayers, "ombrelin.app.layers", QtInfoMsg)

void GlobalMapHandler::registerMapEngine(QGeoTiledMappingManagerEngineGenericOnlineMap *engine)
{
    m_mapEngines.append(engine);
    connect(engine, &QGeoTiledMappingManagerEngineGenericOnlineMap::mapError, this,
            &GlobalMapHandler::handleMapError);

    const int layers = m_mapEngines.size();
    if (layers > 2)
        return;
    const qlonglong remembered = layers == 1 ? m_settings->lastMapId() : m_settings->lastOverlayMapId();
    for (MapFileObject *map : m_mapManager->toList()) {
        if (map->dbRowId() == remembered) {
            loadMap(map, layers - 1, map->getLastPositionAsGeoCoordinate(), int(map->lastZoom()), QGeoRectangle());
            return;
        }
    }
}

QGeoTiledMappingManagerEngineGenericOnlineMap *GlobalMapHandler::layerEngine(const char *operation, int layer) const
{
    // An engine that is gone with its map item is no layer any more.
    QGeoTiledMappingManagerEngineGenericOnlineMap *engine =
        layer >= 0 && layer < m_mapEngines.size() ? m_mapEngines.at(layer).data() : nullptr;
    if (!engine) {
        qWarning().noquote() << QStringLiteral("%1: invalid layer id %2. Available layers: %3")
                                    .arg(QLatin1String(operation))
                                    .arg(layer)
                                    .arg(m_mapEngines.size());
    }
    return engine;
}

MapStyleObject *GlobalMapHandler::builtInStyle()
{
    MapStyleObject *style = MapStyleObject::getDefaultMapsforgeStyle();
    // The built-in theme draws all the same: unstored (row id -1), its row
    // is made at the next start or when the style is saved.
    if (!m_database->addMapStyle(style))
        qWarning("The built-in style is used unstored, the database refused it.");
    return style;
}

MapStyleObject *GlobalMapHandler::styleForLayer(int layer)
{
    const qlonglong remembered =
        layer == 1 ? m_settings->lastOverlayStyleId() : layer == 0 ? m_settings->lastMapStyleId() : -2;
    const QList<MapStyleObject *> styles = m_styleManager->toList();
    for (MapStyleObject *style : styles) {
        if (style->dbRowId() == remembered)
            return style;
    }

    MapStyleObject *chosen = nullptr;
    for (MapStyleObject *style : styles) {
        if (style->mapType() == MapFileObject::MapType_Mapsforge) {
            chosen = style;
            break;
        }
    }
    if (!chosen) {
        chosen = builtInStyle();
        m_styleManager->append(chosen);
    }
    if (layer == 0)
        m_settings->set_lastMapStyleId(chosen->dbRowId());
    else if (layer == 1)
        m_settings->set_lastOverlayStyleId(chosen->dbRowId());
    return chosen;
}

void GlobalMapHandler::loadMap(MapFileObject *map, int layer, const QGeoCoordinate &coordinate, int zoom,
                               const QGeoRectangle &boundingBox)
{
    QGeoTiledMappingManagerEngineGenericOnlineMap *engine = layerEngine("loadMap", layer);
    if (!engine)
        return;
    if (!map) {
        qWarning("loadMap: no map given");
        return;
    }
    qCDebug(lcMapLayers).noquote() << "Loading map: " + map->mapFilePath();
    switchEngineMap(engine, map, layer);

    if (layer == 0) {
        set_mapNormal(map);
        m_settings->set_lastMapId(map->dbRowId());
    } else if (layer == 1) {
        set_mapOverlay(map);
        m_settings->set_lastOverlayMapId(map->dbRowId());
    }
    Q_EMIT mapLoaded(map, coordinate, zoom, boundingBox);
}

bool GlobalMapHandler::switchEngineMap(QGeoTiledMappingManagerEngineGenericOnlineMap *engine, MapFileObject *map,
                                       int layer)
{
    MapStyleObject *style = map->supportsStyling() ? styleForLayer(layer) : nullptr;
    const QList<MapFileObject *> library = m_mapManager->toList();
    engine->switchMap(map, style, library);
    if (map->mapType() != MapFileObject::MapType_MapsforgeMultimap || !MultiMapMembers::installed(*map, library).isEmpty())
        return true;
    // The layer stays empty, and says why. Queued: at start-up the window
    // that shows messages is still being built.
    const QString message =
        tr("The multi-map \"%1\" holds no maps. Choose its maps with \"Edit\" on the maps page.").arg(map->name());
    QMetaObject::invokeMethod(
        this, [this, message] { showError(message); }, Qt::QueuedConnection);
    return false;
}

int GlobalMapHandler::layerShowing(const MapFileObject *map) const
{
    if (!map)
        return -1;
    if (map == m_mapNormal)
        return 0;
    if (map == m_mapOverlay)
        return 1;
    return -1;
}

void GlobalMapHandler::renewCachedTiles(const QList<MapFileObject *> &maps)
{
    QList<MapFileObject *> unopened;
    for (MapFileObject *map : maps) {
        const int layer = layerShowing(map);
        QGeoTiledMappingManagerEngineGenericOnlineMap *engine =
            layer < 0 ? nullptr : layerEngine("renewCachedTiles", layer);
        if (!engine) {
            unopened.append(map);
            continue;
        }
        // The layer takes the map as it is now (its file, its members) and
        // then forgets what it drew before.
        if (!switchEngineMap(engine, map, layer))
            unopened.append(map); // a layer that draws nothing holds no cache file open
        else
            m_longOperations.startJob([engine] { engine->resetMap(); });
    }
    if (!unopened.isEmpty())
        removeMapFiles(unopened, false);
}

void GlobalMapHandler::unloadMap(int layer)
{
    QGeoTiledMappingManagerEngineGenericOnlineMap *engine = layerEngine("unloadMap", layer);
    if (!engine)
        return;
    engine->disableMap();
    if (layer == 0) {
        set_mapNormal(nullptr);
        m_settings->set_lastMapId(-1);
    } else if (layer == 1) {
        set_mapOverlay(nullptr);
        m_settings->set_lastOverlayMapId(-1);
    }
}

void GlobalMapHandler::openMapStyle(MapStyleObject *style, int layer)
{
    QGeoTiledMappingManagerEngineGenericOnlineMap *engine = layerEngine("openMapStyle", layer);
    if (!engine)
        return;
    if (!style) {
        qWarning("openMapStyle: no style given");
        return;
    }
    engine->switchStyle(style);
    if (layer == 0)
        m_settings->set_lastMapStyleId(style->dbRowId());
    else if (layer == 1)
        m_settings->set_lastOverlayStyleId(style->dbRowId());
    Q_EMIT mapStyleLoaded(style);
}

void GlobalMapHandler::resetStyle(int layer)
{
    // The layer is checked here, on the GUI thread, which owns the engine list.
    // The job may hold the engine: the interface's teardown waits for every
    // job before the engines go.
    if (QGeoTiledMappingManagerEngineGenericOnlineMap *engine = layerEngine("resetStyle", layer))
        m_longOperations.startJob([engine] { engine->resetStyle(); });
}

void GlobalMapHandler::resetMap(int layer)
{
    if (QGeoTiledMappingManagerEngineGenericOnlineMap *engine = layerEngine("resetMap", layer))
        m_longOperations.startJob([engine] { engine->resetMap(); });
}

void GlobalMapHandler::saveLastMapPositionForLoadedMap(const QGeoCoordinate &pos, float zoom)
{
    setLastMapPosition(pos, zoom);
    storeLastMapPosition();
}

void GlobalMapHandler::keepLastMapPositionForEnd(const QGeoCoordinate &pos, float zoom)
{
    setLastMapPosition(pos, zoom);
    m_mapPositionKeptForEnd = true;
}

void GlobalMapHandler::setLastMapPosition(const QGeoCoordinate &pos, float zoom)
{
    for (MapFileObject *map : m_mapManager->toList()) {
        if (isShownInALayer(map)) {
            map->set_lastLatitude(pos.latitude());
            map->set_lastLongitude(pos.longitude());
            map->set_lastZoom(zoom);
        }
    }
}

void GlobalMapHandler::storeLastMapPosition()
{
    m_mapPositionKeptForEnd = false;
    for (MapFileObject *map : m_mapManager->toList()) {
        if (!isShownInALayer(map))
            continue;
        // The record keeps the view, which its next store takes along: a
        // view is no work of the user's, and is saved at every page and end.
        // Only a stored map's row takes it, and a map deleted before a kept
        // store of its view runs stays deleted.
        const auto store = [database = m_database, map] { return map->dbRowId() > 0 && database->addMap(map); };
        // At the end the view is one of the last writes, in their one wait;
        // before, it waits for nothing and a held database gets it later.
        const bool stored = m_lastWrites.hasBegun()
            ? m_lastWrites.write(store)
            : m_mapViewWrites.write(map, QStringLiteral("the view of the map \"%1\"").arg(map->name()), store)
                || m_mapViewWrites.isPending(map);
        if (!stored) {
            qWarning().noquote() << "The view of the map is not stored now, the database refused it:" << map->name();
            if (m_lastWrites.hasBegun())
                m_lastWrites.notStored(mapView(), false);
        }
    }
}

void GlobalMapHandler::refreshMap(MapFileObject *map)
{
    if (!map) {
        qWarning("refreshMap: no map given");
        return;
    }
    std::function<void()> read = [] {};
    if (map->mapType() == MapFileObject::MapType_Mapsforge) {
        // The job reads the file only; the values reach the record on this
        // thread, and only while it still exists.
        const QString path = m_settings->dataFolders().toFullPath(DataFolders::OfflineMaps, map->mapFilePath(), false);
        const QPointer<MapFileObject> record(map);
        read = [record, path] { MHMapsforge::refreshMap(record, path); };
    }
    m_longOperations.run(
        NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Refreshing map metadata...")),
        std::move(read), [] {});
}

void GlobalMapHandler::handleMapError(const QString &message)
{
    Q_EMIT showGlobalMessageBox(message, GlobalLanguageHandler::getInstance()->errorTitle());
}

void GlobalMapHandler::mapDeleted(MapFileObject *map)
{
    if (map && m_mapManager->contains(map))
        m_mapManager->remove(map);
}

bool GlobalMapHandler::isShownInALayer(const MapFileObject *map) const
{
    // A record without a row (a deleted one has -1) is no layer's map, also
    // when the layer is empty, which the settings remember as -1.
    const qlonglong id = map->dbRowId();
    return id > 0 && (id == m_settings->lastMapId() || id == m_settings->lastOverlayMapId());
}
