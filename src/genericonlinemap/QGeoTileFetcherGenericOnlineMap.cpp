#include "QGeoTileFetcherGenericOnlineMap.h"

#include "GenericGeoTiledMapReply.h"
#include "HillshaderProviderThread.h"
#include "MapRequestQueue.h"
#include "MapsforgeTileProviderThread.h"
#include "QGeoMapReplyGenericOnlineMap.h"
#include "TileImageCheck.h"
#include "sqlite/SQLiteProviderThread.h"

#include "GlobalSettings.h"
#include "MFTile.h"
#include "MainThreadNetworkManager.h"
#include "MapFileObject.h"
#include "MapStyleObject.h"

#include <QNetworkAccessManager>
#include <QUrl>
#include <QtLocation/private/qgeotiledmappingmanagerengine_p.h>
#include <QtLocation/private/qgeotilespec_p.h>

#include <cmath>

namespace {

// Web-Mercator metres per degree of longitude at the equator, and the scale of
// the latitude formula, as WMS servers of EPSG:900913 expect them.
constexpr double mercatorHalfWorld = 20037508.34;
constexpr double radiansPerDegree = 0.017453292519943295;
constexpr double metresPerDegree = 111319.490778;

double longitudeToMercator(double longitude)
{
    return longitude * mercatorHalfWorld / 180.0;
}

double latitudeToMercator(double latitude)
{
    return std::log(std::tan((latitude + 90.0) * M_PI / 360.0)) / radiansPerDegree * metresPerDegree;
}

// Six decimals in fixed notation; a value that rounds to zero is written
// without a sign, as servers expect it.
QString wmsNumber(double value)
{
    QString text = QString::number(value, 'f', 6);
    if (text == QLatin1String("-0.000000"))
        text.remove(0, 1);
    return text;
}

// A user agent is sent as one header line: line breaks and NUL would end it
// and let a map record add headers of its own.
QString singleLineHeaderValue(QString value)
{
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    value.remove(QChar(0));
    return value;
}

} // namespace

QGeoTileFetcherGenericOnlineMap::QGeoTileFetcherGenericOnlineMap(GlobalSettings *settings,
                                                                 QGeoTiledMappingManagerEngine *engine)
    : QGeoTileFetcher(engine)
    , m_networkManager(MainThreadNetworkManager::getInstance())
    , m_settings(settings)
    , m_requestQueue(new MapRequestQueue(this))
{
}

QGeoTileFetcherGenericOnlineMap::~QGeoTileFetcherGenericOnlineMap()
{
    cancelAllRequests();
    // Ended here rather than with the other children: the worker stops and its
    // last answers are delivered while the fetcher is still whole.
    QMutexLocker locker(&m_mutex);
    delete m_providerThread;
    m_providerThread = nullptr;
}

void QGeoTileFetcherGenericOnlineMap::cancelAllRequests()
{
    QMutexLocker locker(&m_mutex);
    if (m_providerThread) {
        // The thread aborts the replies of its queued jobs; the one it is
        // making a tile for is answered, and refused by the caches if its
        // version is old by then.
        m_providerThread->cancelAllJobs();
        m_requestQueue->removeAll();
    } else {
        m_requestQueue->cancelAll();
    }
}

int QGeoTileFetcherGenericOnlineMap::tileVersion() const
{
    QMutexLocker locker(&m_mutex);
    return m_tileVersion;
}

QGeoTiledMapReply *QGeoTileFetcherGenericOnlineMap::getTileImage(const QGeoTileSpec &spec)
{
    QMutexLocker locker(&m_mutex);
    if (!m_map)
        return emptyTile(spec);

    switch (m_map->mapType()) {
    case MapFileObject::MapType_Online:
    case MapFileObject::MapType_Online_Overlay:
        return onlineTile(spec, *m_map);
    case MapFileObject::MapType_WMS:
        return wmsTile(spec, *m_map);
    case MapFileObject::MapType_Mapsforge:
    case MapFileObject::MapType_MapsforgeMultimap:
    case MapFileObject::MapType_Sqlite_MBTiles:
    case MapFileObject::MapType_Sqlite_Locus:
    case MapFileObject::MapType_Hillshader:
        return providerTile(spec);
    default:
        qWarning("Unsupported map type in getTileImage(). This should never happen.");
        return emptyTile(spec);
    }
}

QGeoTiledMapReply *QGeoTileFetcherGenericOnlineMap::emptyTile(const QGeoTileSpec &spec)
{
    return new QGeoMapReplyGenericOnlineMap(m_requestQueue, nullptr, spec, 0);
}

QGeoTiledMapReply *QGeoTileFetcherGenericOnlineMap::onlineTile(const QGeoTileSpec &spec, const MapFileObject &map)
{
    QString url = map.mapFilePath();
    url.replace(QLatin1String("{x}"), QString::number(spec.x()));
    url.replace(QLatin1String("{y}"), QString::number(spec.y()));
    url.replace(QLatin1String("{z}"), QString::number(spec.zoom()));
    url.replace(QLatin1String("{ts}"), QString::number(m_settings->tileSize()));
    return requestTile(spec, map, url);
}

QGeoTiledMapReply *QGeoTileFetcherGenericOnlineMap::wmsTile(const QGeoTileSpec &spec, const MapFileObject &map)
{
    // WMS boxes are those of 256-pixel tiles whatever size the view draws them at.
    const MFBoundingBox box = MFTile(spec.x(), spec.y(), spec.zoom(), 256).getBoundingBox();
    double minLatitude = box.minLatitude;
    double maxLatitude = box.maxLatitude;
    double minLongitude = box.minLongitude;
    double maxLongitude = box.maxLongitude;
    if (map.mapProjection() == MapFileObject::EPSG_900913) {
        minLatitude = latitudeToMercator(minLatitude);
        maxLatitude = latitudeToMercator(maxLatitude);
        minLongitude = longitudeToMercator(minLongitude);
        maxLongitude = longitudeToMercator(maxLongitude);
    }

    QString url = map.mapFilePath();
    url.replace(QLatin1String("{minlon}"), wmsNumber(minLongitude));
    url.replace(QLatin1String("{maxlat}"), wmsNumber(maxLatitude));
    url.replace(QLatin1String("{maxlon}"), wmsNumber(maxLongitude));
    url.replace(QLatin1String("{minlat}"), wmsNumber(minLatitude));
    url.replace(QLatin1String("{ts}"), QString::number(m_settings->tileSize()));
    return requestTile(spec, map, url);
}

QGeoTiledMapReply *QGeoTileFetcherGenericOnlineMap::requestTile(const QGeoTileSpec &spec, const MapFileObject &map,
                                                                const QString &urlText)
{
    const QUrl url(urlText, QUrl::TolerantMode);
    // A template is a web address: a file: or other local URL would copy local files into the caches.
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        if (!m_refusedAddressReported) {
            m_refusedAddressReported = true;
            qWarning().noquote() << "Refusing a tile address that is not http or https:" << urlText;
        }
        return emptyTile(spec);
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, singleLineHeaderValue(map.userAgent()));
    // Tile servers move their tiles; a redirect's body is no tile.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return new QGeoMapReplyGenericOnlineMap(m_requestQueue, m_networkManager->get(request), spec,
                                            TileImageCheck::maxSide(*m_settings));
}

QGeoTiledMapReply *QGeoTileFetcherGenericOnlineMap::providerTile(const QGeoTileSpec &spec)
{
    // The thread's version is written on this thread only: read without its lock.
    if (!m_providerThread || m_providerThread->getTileVersion() != m_tileVersion)
        return emptyTile(spec);
    auto *reply = new GenericGeoTiledMapReply(m_requestQueue, spec);
    m_providerThread->addJob(reply);
    return reply;
}

void QGeoTileFetcherGenericOnlineMap::chooseProviderThread(MapFileObject::MapType type)
{
    const QMetaObject *needed = nullptr;
    switch (type) {
    case MapFileObject::MapType_Mapsforge:
    case MapFileObject::MapType_MapsforgeMultimap:
        needed = &MapsforgeTileProviderThread::staticMetaObject;
        break;
    case MapFileObject::MapType_Sqlite_MBTiles:
    case MapFileObject::MapType_Sqlite_Locus:
        needed = &SQLiteProviderThread::staticMetaObject;
        break;
    case MapFileObject::MapType_Hillshader:
        needed = &HillshaderProviderThread::staticMetaObject;
        break;
    default:
        break;
    }
    if (m_providerThread && m_providerThread->metaObject() == needed)
        return;

    // The destructor stops the worker, delivers its answers and aborts the jobs it never took.
    delete m_providerThread;
    m_providerThread = nullptr;
    if (needed == &MapsforgeTileProviderThread::staticMetaObject)
        m_providerThread = new MapsforgeTileProviderThread(m_settings, this);
    else if (needed == &SQLiteProviderThread::staticMetaObject)
        m_providerThread = new SQLiteProviderThread(m_settings, this);
    else if (needed == &HillshaderProviderThread::staticMetaObject)
        m_providerThread = new HillshaderProviderThread(m_settings, this);
    if (!m_providerThread)
        return;
    connect(m_providerThread, &AbstractTileProviderThread::mapfileOpenError, this,
            &QGeoTileFetcherGenericOnlineMap::mapError);
    connect(m_providerThread, &AbstractTileProviderThread::stylefileOpenError, this,
            &QGeoTileFetcherGenericOnlineMap::mapError);
}

void QGeoTileFetcherGenericOnlineMap::raiseTileVersion(int version)
{
    if (version > m_tileVersion)
        m_tileVersion = version;
}

void QGeoTileFetcherGenericOnlineMap::switchMap(MapFileObject *map, MapStyleObject *style, int version,
                                                const QList<MapFileObject *> &allMaps)
{
    QMutexLocker locker(&m_mutex);
    m_map = map;
    m_style = style;
    raiseTileVersion(version);
    m_refusedAddressReported = false;
    chooseProviderThread(map ? map->mapType() : MapFileObject::MapType_LASTENTRY);
    if (m_providerThread)
        m_providerThread->switchMap(m_map.data(), m_style.data(), m_tileVersion, allMaps);
}

void QGeoTileFetcherGenericOnlineMap::switchStyle(MapStyleObject *style, int version)
{
    QMutexLocker locker(&m_mutex);
    m_style = style;
    raiseTileVersion(version);
    m_refusedAddressReported = false;
    if (m_providerThread)
        m_providerThread->switchStyle(m_style.data(), m_tileVersion);
}

void QGeoTileFetcherGenericOnlineMap::disableMap(int version)
{
    Q_UNUSED(version)
    QMutexLocker locker(&m_mutex);
    m_map.clear();
    m_style.clear();
    delete m_providerThread;
    m_providerThread = nullptr;
}

void QGeoTileFetcherGenericOnlineMap::resetStyle(int version)
{
    QMutexLocker locker(&m_mutex);
    raiseTileVersion(version);
    if (m_providerThread)
        m_providerThread->resetStyle(m_tileVersion);
}

void QGeoTileFetcherGenericOnlineMap::resetMap(int version)
{
    QMutexLocker locker(&m_mutex);
    raiseTileVersion(version);
    if (m_providerThread)
        m_providerThread->updateTileVersion(m_tileVersion);
}
