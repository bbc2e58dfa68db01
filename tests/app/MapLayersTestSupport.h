#pragma once

#include "AppTestSupport.h"
#include "MapManagerObject.h"

#include <DatabaseManager.h>
#include <MapFileObject.h>
#include <QGeoTiledMappingManagerEngineGenericOnlineMap.h>

#include <QCoreApplication>

#include <memory>
#include <vector>

/**
 * A map handler without a window, installed as the application's event
 * filter, with @p layers mapping engines that announced themselves to it as
 * the Map items of the window would.
 */
struct MapLayersFixture
{
    using Engine = QGeoTiledMappingManagerEngineGenericOnlineMap;

    explicit MapLayersFixture(int layers)
    {
        QCoreApplication::instance()->installEventFilter(&app.handler);
        for (int layer = 0; layer < layers; ++layer)
            engines.emplace_back(new Engine({}, nullptr, nullptr));
        QCoreApplication::processEvents();
    }

    ~MapLayersFixture()
    {
        // The handler's jobs may use the engines.
        app.handler.longOperations().waitForJobs();
        QCoreApplication::instance()->removeEventFilter(&app.handler);
        engines.clear();
    }

    GlobalMapHandler &handler() { return app.handler; }

    /// A new stored map of @p type at @p path (a file, a URL template or member ids), listed in "mapsList".
    MapFileObject *addMap(MapFileObject::MapType type, const QString &path, bool supportsCaching = false)
    {
        auto *map = new MapFileObject(-1, type);
        map->set_name(QStringLiteral("Map %1").arg(path));
        map->set_mapFilePath(path);
        map->set_supportsCaching(supportsCaching);
        app.handler.getDatabaseManager()->addMap(map);
        app.handler.getMapManager()->append(map);
        return map;
    }

    MapHandlerFixture app;
    std::vector<std::unique_ptr<Engine>> engines;
};
