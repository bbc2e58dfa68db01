#pragma once

#include <QByteArray>
#include <QGeoCoordinate>
#include <QGeoRectangle>
#include <QObject>
#include <QString>
#include <QStringList>

/**
 * The record of one installed map: one row of the MAPS table.
 *
 * `mapType` tells where the tiles come from and what `mapFilePath` holds: the
 * URL template of an online map ("{x}", "{y}", "{z}", "{ts}"), the request
 * template of a WMS map ("{minlon}", "{maxlat}", "{maxlon}", "{minlat}",
 * "{ts}"), the stored form of an offline map file's path, the member map ids
 * of a Mapsforge multi-map separated by "," (for example "3,12,17"), or
 * nothing for the hillshader. The record does not interpret it.
 *
 * The record is plain data with change notification; it derives only
 * `supportsStyling` from the type. A `dbRowId` below 1 means not stored yet.
 * The record takes no lock: it is written on the GUI thread only.
 */
class MapFileObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qlonglong dbRowId READ dbRowId WRITE set_dbRowId NOTIFY dbRowIdChanged)
    Q_PROPERTY(MapFileObject::MapType mapType READ mapType WRITE set_mapType NOTIFY mapTypeChanged)
    Q_PROPERTY(QString mapIdentifier READ mapIdentifier WRITE set_mapIdentifier
                   NOTIFY mapIdentifierChanged)
    Q_PROPERTY(QString name READ name WRITE set_name NOTIFY nameChanged)
    Q_PROPERTY(QString comments READ comments WRITE set_comments NOTIFY commentsChanged)
    Q_PROPERTY(QString cacheDatabaseFile READ cacheDatabaseFile WRITE set_cacheDatabaseFile
                   NOTIFY cacheDatabaseFileChanged)
    Q_PROPERTY(bool supportsCaching READ supportsCaching WRITE set_supportsCaching
                   NOTIFY supportsCachingChanged)
    Q_PROPERTY(float lastZoom READ lastZoom WRITE set_lastZoom NOTIFY lastZoomChanged)
    Q_PROPERTY(double lastLatitude READ lastLatitude WRITE set_lastLatitude NOTIFY lastLatitudeChanged)
    Q_PROPERTY(double lastLongitude READ lastLongitude WRITE set_lastLongitude
                   NOTIFY lastLongitudeChanged)
    Q_PROPERTY(int defaultZoom READ defaultZoom WRITE set_defaultZoom NOTIFY defaultZoomChanged)
    Q_PROPERTY(double defaultLatitude READ defaultLatitude WRITE set_defaultLatitude
                   NOTIFY defaultLatitudeChanged)
    Q_PROPERTY(double defaultLongitude READ defaultLongitude WRITE set_defaultLongitude
                   NOTIFY defaultLongitudeChanged)
    Q_PROPERTY(int minZoom READ minZoom WRITE set_minZoom NOTIFY minZoomChanged)
    Q_PROPERTY(int maxZoom READ maxZoom WRITE set_maxZoom NOTIFY maxZoomChanged)
    Q_PROPERTY(QString mapFilePath READ mapFilePath WRITE set_mapFilePath NOTIFY mapFilePathChanged)
    Q_PROPERTY(QString userAgent READ userAgent WRITE set_userAgent NOTIFY userAgentChanged)
    Q_PROPERTY(qlonglong filesize READ filesize WRITE set_filesize NOTIFY filesizeChanged)
    Q_PROPERTY(qlonglong timeModified READ timeModified WRITE set_timeModified
                   NOTIFY timeModifiedChanged)
    Q_PROPERTY(QString attribution READ attribution WRITE set_attribution NOTIFY attributionChanged)
    Q_PROPERTY(int cacheSize READ cacheSize WRITE set_cacheSize NOTIFY cacheSizeChanged)
    Q_PROPERTY(QGeoRectangle boundingBox READ boundingBox WRITE set_boundingBox
                   NOTIFY boundingBoxChanged)
    Q_PROPERTY(QString flags READ flags WRITE set_flags NOTIFY flagsChanged)
    Q_PROPERTY(QString languages READ languages WRITE set_languages NOTIFY languagesChanged)
    Q_PROPERTY(QString preferedLanguage READ preferedLanguage WRITE set_preferedLanguage
                   NOTIFY preferedLanguageChanged)
    Q_PROPERTY(QByteArray sandBoxingdata READ sandBoxingdata WRITE set_sandBoxingdata
                   NOTIFY sandBoxingdataChanged)
    Q_PROPERTY(MapFileObject::MapProjection mapProjection READ mapProjection WRITE set_mapProjection
                   NOTIFY mapProjectionChanged)
    Q_PROPERTY(bool supportsStyling READ supportsStyling NOTIFY supportsStylingChanged)
    Q_PROPERTY(bool checked READ checked WRITE set_checked NOTIFY checkedChanged)

public:
    /// Where the tiles of a map come from; MAPS stores the number.
    enum MapType : int {
        MapType_Online = 0,             ///< raster tiles from a web tile server
        MapType_Mapsforge = 1,          ///< one Mapsforge vector map file, rendered here
        MapType_Sqlite_MBTiles = 2,     ///< raster tiles of an MBTiles file
        MapType_Online_Overlay = 3,     ///< web raster tiles meant as an overlay map
        MapType_MapsforgeMultimap = 4,  ///< several Mapsforge map files rendered together
        MapType_WMS = 5,                ///< raster tiles from a WMS request template
        MapType_Sqlite_Locus = 6,       ///< raster tiles of a Locus SQLite file
        MapType_Hillshader = 7,         ///< hillshading computed from SRTM heights
        MapType_LASTENTRY = 8,          ///< the number of map types; no map has it
    };
    Q_ENUM(MapType)

    /// The coordinate system of a WMS map's bounding boxes; also its picker row.
    enum MapProjection : int {
        EPSG_4326 = 0,
        EPSG_900913 = 1,
    };
    Q_ENUM(MapProjection)

    /// The box of a map that nobody has filled yet: (85, -180) to (-85, 180).
    static QGeoRectangle defaultBoundingBox();

    /**
     * A record of the given stored values; every argument has the default of
     * an unfilled record, so this is also the constructor QML uses. Nothing
     * is emitted; `checked` starts false.
     */
    explicit MapFileObject(qlonglong dbRowId = -1, MapType mapType = MapType_Online,
                           const QString &mapIdentifier = QString(), const QString &name = QString(),
                           const QString &comments = QString(),
                           const QString &cacheDatabaseFile = QString(), bool supportsCaching = true,
                           float lastZoom = 1.0f, double lastLatitude = 51.47,
                           double lastLongitude = 0.0, int defaultZoom = 1,
                           double defaultLatitude = 51.47, double defaultLongitude = 0.0,
                           int minZoom = 1, int maxZoom = 20, const QString &mapFilePath = QString(),
                           const QString &userAgent = QString(), qlonglong filesize = 0,
                           qlonglong timeModified = 0, const QString &attribution = QString(),
                           int cacheSize = 0, QGeoRectangle boundingBox = defaultBoundingBox(),
                           const QString &flags = QString(), const QString &languages = QString(),
                           const QString &preferedLanguage = QString(),
                           const QByteArray &sandBoxingdata = QByteArray(),
                           MapProjection mapProjection = EPSG_4326, QObject *parent = nullptr);

    /// Row id in MAPS; below 1 while the map is not stored.
    qlonglong dbRowId() const { return m_dbRowId; }
    MapType mapType() const { return m_mapType; }
    /// Identifier text of the map; stored and copied, not interpreted.
    QString mapIdentifier() const { return m_mapIdentifier; }
    QString name() const { return m_name; }
    QString comments() const { return m_comments; }
    /// File name of the map's tile disk cache in the tile-cache folder.
    QString cacheDatabaseFile() const { return m_cacheDatabaseFile; }
    /// Whether tiles of this map go to the disk cache.
    bool supportsCaching() const { return m_supportsCaching; }
    /// Zoom level of the view when the map was last shown.
    float lastZoom() const { return m_lastZoom; }
    double lastLatitude() const { return m_lastLatitude; }
    double lastLongitude() const { return m_lastLongitude; }
    int defaultZoom() const { return m_defaultZoom; }
    double defaultLatitude() const { return m_defaultLatitude; }
    double defaultLongitude() const { return m_defaultLongitude; }
    int minZoom() const { return m_minZoom; }
    int maxZoom() const { return m_maxZoom; }
    /// File path, URL or request template, or member list, by type.
    QString mapFilePath() const { return m_mapFilePath; }
    /// User-Agent header of this map's tile requests.
    QString userAgent() const { return m_userAgent; }
    /// Size of the map file in bytes (offline maps).
    qlonglong filesize() const { return m_filesize; }
    /// Time stamp of the map in milliseconds since the epoch.
    qlonglong timeModified() const { return m_timeModified; }
    /// Credit of the tile source and its data, shown with the map.
    QString attribution() const { return m_attribution; }
    /// Largest number of tiles kept in the disk cache.
    int cacheSize() const { return m_cacheSize; }
    /// Area the map covers.
    QGeoRectangle boundingBox() const { return m_boundingBox; }
    /// Flags text; stored and copied, not interpreted.
    QString flags() const { return m_flags; }
    /// Languages the map file offers for names, as the file states them.
    QString languages() const { return m_languages; }
    /// Language of names when a Mapsforge map is rendered; empty for the map's own.
    QString preferedLanguage() const { return m_preferedLanguage; }
    /// Bookmark data giving a sandboxed process access to the map file.
    QByteArray sandBoxingdata() const { return m_sandBoxingdata; }
    /// Projection of WMS bounding boxes.
    MapProjection mapProjection() const { return m_mapProjection; }
    /// Whether the map is drawn with a render style (the Mapsforge types).
    bool supportsStyling() const { return m_supportsStyling; }
    /// Selection mark of the map library's lists; neither stored nor cloned.
    bool checked() const { return m_checked; }

    /// Whether the tiles come from the network (online, online overlay, WMS).
    Q_INVOKABLE bool isOnlineMap() const;
    Q_INVOKABLE QGeoCoordinate getLastPositionAsGeoCoordinate() const;
    Q_INVOKABLE QGeoCoordinate getDefaultPositionAsGeoCoordinate() const;
    /// The display name of this map's type.
    Q_INVOKABLE QString getMapTypeString() const;

    /// The rows of the map editor's type picker, online or offline types.
    Q_INVOKABLE static QStringList getSupportedMapTypes(bool online);
    /// The picker row of @p mapType, or -1 when that picker does not offer it.
    Q_INVOKABLE static int getIndexForMapType(MapFileObject::MapType mapType, bool online);
    /**
     * The first type, by value, whose row in the picker is @p index;
     * MapType_LASTENTRY when none. Row -1 gives the first type the picker
     * does not offer.
     */
    Q_INVOKABLE static MapFileObject::MapType getMapTypeForIndex(int index, bool online);
    /// The rows of the projection picker; a row equals its MapProjection value.
    Q_INVOKABLE static QStringList getSupportedMapProjections();

    /// The translated display name of @p mapType; a null string for other values.
    static QString getMapTypeStringForType(MapFileObject::MapType mapType);

    /**
     * A new record without parent holding this one's stored values, with
     * `dbRowId` -1 unless @p keepDbRowId. The caller owns it.
     */
    MapFileObject *clone(bool keepDbRowId = false) const;

public Q_SLOTS:
    bool set_dbRowId(qlonglong dbRowId);
    bool set_mapType(MapFileObject::MapType mapType);
    bool set_mapIdentifier(const QString &mapIdentifier);
    bool set_name(const QString &name);
    bool set_comments(const QString &comments);
    bool set_cacheDatabaseFile(const QString &cacheDatabaseFile);
    bool set_supportsCaching(bool supportsCaching);
    bool set_lastZoom(float lastZoom);
    bool set_lastLatitude(double lastLatitude);
    bool set_lastLongitude(double lastLongitude);
    bool set_defaultZoom(int defaultZoom);
    bool set_defaultLatitude(double defaultLatitude);
    bool set_defaultLongitude(double defaultLongitude);
    bool set_minZoom(int minZoom);
    bool set_maxZoom(int maxZoom);
    bool set_mapFilePath(const QString &mapFilePath);
    bool set_userAgent(const QString &userAgent);
    bool set_filesize(qlonglong filesize);
    bool set_timeModified(qlonglong timeModified);
    bool set_attribution(const QString &attribution);
    bool set_cacheSize(int cacheSize);
    bool set_boundingBox(const QGeoRectangle &boundingBox);
    bool set_flags(const QString &flags);
    bool set_languages(const QString &languages);
    bool set_preferedLanguage(const QString &preferedLanguage);
    bool set_sandBoxingdata(const QByteArray &sandBoxingdata);
    bool set_mapProjection(MapFileObject::MapProjection mapProjection);
    bool set_checked(bool checked);

Q_SIGNALS:
    void dbRowIdChanged(qlonglong dbRowId);
    void mapTypeChanged(MapFileObject::MapType mapType);
    void mapIdentifierChanged(const QString &mapIdentifier);
    void nameChanged(const QString &name);
    void commentsChanged(const QString &comments);
    void cacheDatabaseFileChanged(const QString &cacheDatabaseFile);
    void supportsCachingChanged(bool supportsCaching);
    void lastZoomChanged(float lastZoom);
    void lastLatitudeChanged(double lastLatitude);
    void lastLongitudeChanged(double lastLongitude);
    void defaultZoomChanged(int defaultZoom);
    void defaultLatitudeChanged(double defaultLatitude);
    void defaultLongitudeChanged(double defaultLongitude);
    void minZoomChanged(int minZoom);
    void maxZoomChanged(int maxZoom);
    void mapFilePathChanged(const QString &mapFilePath);
    void userAgentChanged(const QString &userAgent);
    void filesizeChanged(qlonglong filesize);
    void timeModifiedChanged(qlonglong timeModified);
    void attributionChanged(const QString &attribution);
    void cacheSizeChanged(int cacheSize);
    void boundingBoxChanged(const QGeoRectangle &boundingBox);
    void flagsChanged(const QString &flags);
    void languagesChanged(const QString &languages);
    void preferedLanguageChanged(const QString &preferedLanguage);
    void sandBoxingdataChanged(const QByteArray &sandBoxingdata);
    void mapProjectionChanged(MapFileObject::MapProjection mapProjection);
    void supportsStylingChanged(bool supportsStyling);
    void checkedChanged(bool checked);

private Q_SLOTS:
    // Connected first, so supportsStyling is current for every other receiver.
    void mapTypeChangedInternal(MapFileObject::MapType mapType);

private:
    qlonglong m_dbRowId;
    MapType m_mapType;
    QString m_mapIdentifier;
    QString m_name;
    QString m_comments;
    QString m_cacheDatabaseFile;
    bool m_supportsCaching;
    float m_lastZoom;
    double m_lastLatitude;
    double m_lastLongitude;
    int m_defaultZoom;
    double m_defaultLatitude;
    double m_defaultLongitude;
    int m_minZoom;
    int m_maxZoom;
    QString m_mapFilePath;
    QString m_userAgent;
    qlonglong m_filesize;
    qlonglong m_timeModified;
    QString m_attribution;
    int m_cacheSize;
    QGeoRectangle m_boundingBox;
    QString m_flags;
    QString m_languages;
    QString m_preferedLanguage;
    QByteArray m_sandBoxingdata;
    MapProjection m_mapProjection;
    bool m_supportsStyling = false;
    bool m_checked = false;
};
