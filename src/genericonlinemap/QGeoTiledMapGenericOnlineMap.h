#pragma once

#include <QtLocation/private/qgeotiledmap_p.h>

class QGeoTiledMappingManagerEngineGenericOnlineMap;

/**
 * The tiled map that a QML Map item draws from the engine's tiles. It adds
 * the copyright rule: the engine's copyright text is announced once, on the
 * first evaluation that sees a visible tile of a new map id.
 */
class QGeoTiledMapGenericOnlineMap : public QGeoTiledMap
{
    Q_OBJECT

public:
    QGeoTiledMapGenericOnlineMap(QGeoTiledMappingManagerEngineGenericOnlineMap *engine, QObject *parent = nullptr);
    ~QGeoTiledMapGenericOnlineMap() override;

protected:
    void evaluateCopyrights(const QSet<QGeoTileSpec> &visibleTiles) override;

private:
    int m_lastMapId = -1;
    QString m_copyright;
};
