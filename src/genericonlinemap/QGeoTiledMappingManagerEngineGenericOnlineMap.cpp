#include "QGeoTiledMappingManagerEngineGenericOnlineMap.h"

#include "MapInitializedEvent.h"
#include "QGeoCustomTileCache.h"
#include "QGeoTileFetcherGenericOnlineMap.h"
#include "QGeoTiledMapGenericOnlineMap.h"

#include "GlobalSettings.h"

#include <QCoreApplication>
#include <QThread>
#include <QtLocation/private/qgeocameracapabilities_p.h>
#include <QtLocation/private/qgeomaptype_p.h>

std::atomic<int> QGeoTiledMappingManagerEngineGenericOnlineMap::s_tileVersionCounter{0};

QGeoTiledMappingManagerEngineGenericOnlineMap::QGeoTiledMappingManagerEngineGenericOnlineMap(
    const QVariantMap &parameters, QGeoServiceProvider::Error *error, QString *errorString)
    : QGeoTiledMappingManagerEngine()
    , m_settings(GlobalSettings::getInstance())
{
    Q_UNUSED(parameters)

    // Read once: a new tile size reloads the interface, which makes new engines.
    const int tileSize = m_settings->tileSize();
    setTileSize(QSize(tileSize, tileSize));

    QGeoCameraCapabilities capabilities;
    capabilities.setMinimumZoomLevel(0.0);
    capabilities.setMaximumZoomLevel(22.0);
    capabilities.setTileSize(tileSize);
    setCameraCapabilities(capabilities);
    // Qt Location numbers map types from 1, by their place in this list.
    setSupportedMapTypes({QGeoMapType(QGeoMapType::NoMap, QString(), QString(), false, false, 1,
                                      QByteArrayLiteral("genericonlinemap"), capabilities)});

    // The cache comes first: once the fetcher is set the engine counts as
    // initialised, and a map asking for a cache before one is set would make
    // Qt build its own file cache, which empties Qt's shared cache folder.
    m_cache = new QGeoCustomTileCache(m_settings, this);
    setTileCache(m_cache);
    m_fetcher = new QGeoTileFetcherGenericOnlineMap(m_settings, this);
    connect(m_fetcher, &QGeoTileFetcherGenericOnlineMap::mapError, this,
            &QGeoTiledMappingManagerEngineGenericOnlineMap::mapError);
    setTileFetcher(m_fetcher);

    if (error)
        *error = QGeoServiceProvider::NoError;
    if (errorString)
        *errorString = QString();

    QCoreApplication::postEvent(QCoreApplication::instance(), new MapInitializedEvent(this), Qt::NormalEventPriority);
}

QGeoTiledMappingManagerEngineGenericOnlineMap::~QGeoTiledMappingManagerEngineGenericOnlineMap() = default;

QGeoMap *QGeoTiledMappingManagerEngineGenericOnlineMap::createMap()
{
    return new QGeoTiledMapGenericOnlineMap(this);
}

template<typename Step>
void QGeoTiledMappingManagerEngineGenericOnlineMap::onGuiThread(Step step)
{
    if (QThread::currentThread() == thread())
        step();
    else
        QMetaObject::invokeMethod(this, step, Qt::QueuedConnection);
}

template<typename CacheStep, typename FetcherStep>
void QGeoTiledMappingManagerEngineGenericOnlineMap::switchVersion(CacheStep cacheStep, FetcherStep fetcherStep)
{
    // Network replies belong to the GUI thread: cancel them there.
    onGuiThread([this] { m_fetcher->cancelAllRequests(); });
    const int version = ++s_tileVersionCounter;
    cacheStep(version);
    onGuiThread([this, version, fetcherStep] {
        fetcherStep(version);
        // A reset overtaken by a switch leaves the switch's newer version in place.
        if (version > tileVersion())
            setTileVersion(version);
    });
}

void QGeoTiledMappingManagerEngineGenericOnlineMap::switchMap(MapFileObject *map, MapStyleObject *style,
                                                              const QList<MapFileObject *> &allMaps)
{
    switchVersion([&](int version) { m_cache->switchMap(map, style, version, allMaps); },
                  [this, map, style, allMaps](int version) { m_fetcher->switchMap(map, style, version, allMaps); });
}

void QGeoTiledMappingManagerEngineGenericOnlineMap::switchStyle(MapStyleObject *style)
{
    switchVersion([&](int version) { m_cache->switchStyle(style, version); },
                  [this, style](int version) { m_fetcher->switchStyle(style, version); });
}

void QGeoTiledMappingManagerEngineGenericOnlineMap::disableMap()
{
    switchVersion([this](int version) { m_cache->disableMap(version); },
                  [this](int version) { m_fetcher->disableMap(version); });
}

void QGeoTiledMappingManagerEngineGenericOnlineMap::resetStyle()
{
    switchVersion([this](int version) { m_cache->resetStyle(version); },
                  [this](int version) { m_fetcher->resetStyle(version); });
}

void QGeoTiledMappingManagerEngineGenericOnlineMap::resetMap()
{
    switchVersion([this](int version) { m_cache->resetMap(version); },
                  [this](int version) { m_fetcher->resetMap(version); });
}
