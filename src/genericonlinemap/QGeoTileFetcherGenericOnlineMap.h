#pragma once

#include <MapFileObject.h>

#include <QMutex>
#include <QNetworkRequest>
#include <QPointer>

#include <QtLocation/private/qgeotilefetcher_p.h>

class AbstractTileProviderThread;
class GlobalSettings;
class MapRequestQueue;
class MapStyleObject;
class QGeoTiledMappingManagerEngine;
class QNetworkAccessManager;

/**
 * Qt Location's source of the tiles that are not in the cache, for one
 * mapping engine.
 *
 * It answers by the current map's type: online and online overlay maps with
 * a GET request built from the map's URL template ("{x}", "{y}", "{z}",
 * "{ts}"), WMS maps with a GET request built from the map's request template
 * and the tile's bounding box ("{minlon}", "{maxlat}", "{maxlon}", "{minlat}",
 * "{ts}"), Mapsforge maps and multi-maps, MBTiles and Locus files with a job
 * for the tile provider thread of that kind, and every other request with an
 * empty tile. Only http and https addresses are requested. Every pending
 * reply is kept in the request queue, so that a map switch cancels them all.
 *
 * The fetcher owns at most one provider thread, of the class the current map
 * needs; a switch between maps of the same class keeps the running thread.
 * The thread's open errors come out as mapError().
 *
 * The engine calls the switching operations after cancelAllRequests(), in
 * step with its tile cache. Every operation runs on the GUI thread (the
 * engine queues the steps of resets from pool jobs there), which is what lets
 * the thread's version be read without its lock; m_mutex serialises them.
 * No version moves backwards: a reset overtaken by a newer switch leaves the
 * newer version in place, in the fetcher and in its thread.
 */
class QGeoTileFetcherGenericOnlineMap : public QGeoTileFetcher
{
    Q_OBJECT

public:
    QGeoTileFetcherGenericOnlineMap(GlobalSettings *settings, QGeoTiledMappingManagerEngine *engine);
    ~QGeoTileFetcherGenericOnlineMap() override;

    /**
     * The answer for @p spec: an HTTP request for online and WMS maps, a job
     * for the provider thread of local maps while the thread serves the
     * fetcher's version, else an empty tile. The caller (Qt Location) owns
     * the reply.
     */
    QGeoTiledMapReply *getTileImage(const QGeoTileSpec &spec) override;

    /**
     * Cancels every pending request: with a provider thread its queued jobs
     * (their replies finish without error and without data; the tile being
     * made is still answered), else the pending network requests.
     */
    void cancelAllRequests();

    /// Shows @p map (never null) with @p style (null for maps without styles) from version @p version on.
    void switchMap(MapFileObject *map, MapStyleObject *style, int version, const QList<MapFileObject *> &allMaps);
    void switchStyle(MapStyleObject *style, int version);
    /// Shows no map and ends the provider thread: every later request yields an empty tile.
    void disableMap(int version);
    /// Serves @p version; the provider thread rebuilds the current style.
    void resetStyle(int version);
    /// Serves @p version; the provider thread drops the jobs of older ones.
    void resetMap(int version);

    /// The tile version of the current map; -1 before the first switch.
    int tileVersion() const;
    /// The pending replies.
    MapRequestQueue *requestQueue() const { return m_requestQueue; }

Q_SIGNALS:
    /// A map or style file could not be opened by a local tile source.
    void mapError(const QString &message);

private:
    QGeoTiledMapReply *emptyTile(const QGeoTileSpec &spec);
    QGeoTiledMapReply *onlineTile(const QGeoTileSpec &spec, const MapFileObject &map);
    QGeoTiledMapReply *wmsTile(const QGeoTileSpec &spec, const MapFileObject &map);
    /// Sends a GET for @p urlText with the map's user agent, or answers an empty tile.
    QGeoTiledMapReply *requestTile(const QGeoTileSpec &spec, const MapFileObject &map, const QString &urlText);
    /// A job for the provider thread, or an empty tile when it serves another version.
    QGeoTiledMapReply *providerTile(const QGeoTileSpec &spec);
    /// Makes the provider thread the one @p type needs: kept, replaced or ended.
    void chooseProviderThread(MapFileObject::MapType type);
    /// Takes @p version unless a newer one is already current.
    void raiseTileVersion(int version);

    QNetworkAccessManager *m_networkManager;
    mutable QMutex m_mutex;
    GlobalSettings *m_settings;
    MapRequestQueue *m_requestQueue;
    QPointer<MapFileObject> m_map;
    QPointer<MapStyleObject> m_style;
    int m_tileVersion = -1;
    /// The thread making the tiles of the current local map; a child of the fetcher.
    AbstractTileProviderThread *m_providerThread = nullptr;
    /// Whether the current map's address was refused already; one warning per switch.
    bool m_refusedAddressReported = false;
};
