#pragma once

#include <QMutex>
#include <QNetworkRequest>
#include <QPointer>

#include <QtLocation/private/qgeotilefetcher_p.h>

class GlobalSettings;
class MapFileObject;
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
 * "{ts}"), and every other request with an empty tile. Only http and https
 * addresses are requested. Every pending reply is kept in the request queue,
 * so that a map switch cancels them all.
 *
 * The engine calls the switching operations after cancelAllRequests(), in
 * step with its tile cache. Tile requests and switches run on the GUI thread;
 * m_mutex serialises them with each other and with cancelAllRequests().
 */
class QGeoTileFetcherGenericOnlineMap : public QGeoTileFetcher
{
    Q_OBJECT

public:
    QGeoTileFetcherGenericOnlineMap(GlobalSettings *settings, QGeoTiledMappingManagerEngine *engine);
    ~QGeoTileFetcherGenericOnlineMap() override;

    /**
     * The answer for @p spec: an HTTP request for online and WMS maps, else
     * an empty tile. The caller (Qt Location) owns the reply.
     */
    QGeoTiledMapReply *getTileImage(const QGeoTileSpec &spec) override;

    /// Cancels every pending request; cancelled replies finish without error and without data.
    void cancelAllRequests();

    /// Shows @p map (never null) with @p style (null for maps without styles) from version @p version on.
    void switchMap(MapFileObject *map, MapStyleObject *style, int version, const QList<MapFileObject *> &allMaps);
    void switchStyle(MapStyleObject *style, int version);
    /// Shows no map: every later request yields an empty tile.
    void disableMap(int version);
    void resetStyle(int version);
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
    /// Takes @p version unless a newer one is already current.
    void raiseTileVersion(int version);

    QNetworkAccessManager *m_networkManager;
    mutable QMutex m_mutex;
    GlobalSettings *m_settings;
    MapRequestQueue *m_requestQueue;
    QPointer<MapFileObject> m_map;
    QPointer<MapStyleObject> m_style;
    int m_tileVersion = -1;
    /// Whether the current map's address was refused already; one warning per switch.
    bool m_refusedAddressReported = false;
};
