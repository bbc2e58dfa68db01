#include "QGeoTiledMapGenericOnlineMap.h"

#include "QGeoTiledMappingManagerEngineGenericOnlineMap.h"

#include <QtLocation/private/qgeotilespec_p.h>

QGeoTiledMapGenericOnlineMap::QGeoTiledMapGenericOnlineMap(QGeoTiledMappingManagerEngineGenericOnlineMap *engine,
                                                           QObject *parent)
    : QGeoTiledMap(engine, parent)
    , m_copyright(engine->customCopyright())
{
}

QGeoTiledMapGenericOnlineMap::~QGeoTiledMapGenericOnlineMap() = default;

void QGeoTiledMapGenericOnlineMap::evaluateCopyrights(const QSet<QGeoTileSpec> &visibleTiles)
{
    if (visibleTiles.isEmpty())
        return;
    // One tile stands for the whole set. Starting from -1, a tile with id 1 announces the text;
    // later sets with id 1 stay silent.
    const int mapId = visibleTiles.constBegin()->mapId();
    if (mapId != m_lastMapId) {
        m_lastMapId = mapId;
        Q_EMIT copyrightsChanged(m_copyright);
    }
}
