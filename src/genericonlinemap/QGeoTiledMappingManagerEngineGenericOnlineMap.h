#pragma once

#include <QGeoServiceProvider>

#include <QtLocation/private/qgeotiledmappingmanagerengine_p.h>

#include <atomic>

class GlobalSettings;
class MapFileObject;
class MapStyleObject;
class QGeoCustomTileCache;
class QGeoTileFetcherGenericOnlineMap;

/**
 * The tiled mapping engine of the plugin "genericonlinemap": one per QML Map
 * item, showing whatever map the application core switches it to.
 *
 * It owns its tile fetcher and tile cache and drives both on every switch:
 * it cancels the pending requests, takes the next process-wide tile version,
 * switches the cache, then the fetcher, and last tells Qt Location the new
 * version, so that every stage refuses tiles of older versions. On
 * construction it posts a MapInitializedEvent to the application object.
 *
 * switchMap(), switchStyle() and disableMap() run on the GUI thread.
 * resetStyle() and resetMap() may come from a pool job: the cancelling and
 * the fetcher's step then reach the GUI thread by queued calls, in order,
 * while the cache's step (deleting stored tiles) runs on the job. The GUI
 * thread never waits for the job, and no version ever moves backwards.
 */
class QGeoTiledMappingManagerEngineGenericOnlineMap : public QGeoTiledMappingManagerEngine
{
    Q_OBJECT

public:
    /// The plugin's parameters are not read: every setting comes from GlobalSettings.
    QGeoTiledMappingManagerEngineGenericOnlineMap(const QVariantMap &parameters, QGeoServiceProvider::Error *error,
                                                  QString *errorString);
    ~QGeoTiledMappingManagerEngineGenericOnlineMap() override;

    QGeoMap *createMap() override;

    /// The copyright text of every map of this engine (empty).
    QString customCopyright() const { return m_customCopyright; }

    /**
     * Shows @p map (never null) drawn with @p style (a Mapsforge style for
     * Mapsforge maps and multi-maps, else null); @p allMaps resolves the
     * members of a multi-map.
     */
    void switchMap(MapFileObject *map, MapStyleObject *style, const QList<MapFileObject *> &allMaps);
    /// Draws the current map with @p style.
    void switchStyle(MapStyleObject *style);
    /// Shows no map: every later tile is empty.
    void disableMap();
    /// Forgets the tiles of the current style, the stored ones included.
    void resetStyle();
    /// Forgets every tile of the current map, the stored ones included.
    void resetMap();

Q_SIGNALS:
    /// A map or style file could not be opened.
    void mapError(const QString &message);

private:
    /// The four steps of every switch; @p cacheStep and @p fetcherStep take the new version.
    template<typename CacheStep, typename FetcherStep>
    void switchVersion(CacheStep cacheStep, FetcherStep fetcherStep);
    /// Runs @p step now on the GUI thread, or queues it there from another thread.
    template<typename Step>
    void onGuiThread(Step step);

    QString m_customCopyright;
    GlobalSettings *m_settings;
    QGeoCustomTileCache *m_cache;
    QGeoTileFetcherGenericOnlineMap *m_fetcher;

    /// The source of tile versions, shared by every engine of the process.
    static std::atomic<int> s_tileVersionCounter;
};
