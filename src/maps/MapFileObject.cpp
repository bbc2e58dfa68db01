/*
 * Holds the stored values of one map and reports changes to them through signals. Setters hand the
 * field, the new value and the matching signal to assign() and return its result. The styling flag
 * has no setter: the constructor works it out from the type, and afterwards the record's own
 * mapTypeChanged signal refreshes it. The static functions translate between map types, their
 * display names and their rows in the online and offline pickers, with getIndexForMapType() as the
 * one table behind those rows.
 */
#include "MapFileObject.h"

#include "PropertyAssign.h"

using PropertyAssign::assign;

namespace {

// Shared by the constructor and mapTypeChangedInternal(), so that both apply the same rule; a new
// type drawn with a style is added here.
bool isStyledType(MapFileObject::MapType mapType)
{
    return mapType == MapFileObject::MapType_Mapsforge
        || mapType == MapFileObject::MapType_MapsforgeMultimap;
}

} // namespace

QGeoRectangle MapFileObject::defaultBoundingBox()
{
    // The corners go in as top left, then bottom right. With the latitudes swapped, QGeoRectangle
    // would be invalid.
    return QGeoRectangle(QGeoCoordinate(85.0, -180.0), QGeoCoordinate(-85.0, 180.0));
}

MapFileObject::MapFileObject(qlonglong dbRowId, MapType mapType, const QString &mapIdentifier,
                             const QString &name, const QString &comments,
                             const QString &cacheDatabaseFile, bool supportsCaching, float lastZoom,
                             double lastLatitude, double lastLongitude, int defaultZoom,
                             double defaultLatitude, double defaultLongitude, int minZoom,
                             int maxZoom, const QString &mapFilePath, const QString &userAgent,
                             qlonglong filesize, qlonglong timeModified,
                             const QString &attribution, int cacheSize, QGeoRectangle boundingBox,
                             const QString &flags, const QString &languages,
                             const QString &preferedLanguage, const QByteArray &sandBoxingdata,
                             MapProjection mapProjection, QObject *parent)
    : QObject(parent)
    , m_dbRowId(dbRowId)
    , m_mapType(mapType)
    , m_mapIdentifier(mapIdentifier)
    , m_name(name)
    , m_comments(comments)
    , m_cacheDatabaseFile(cacheDatabaseFile)
    , m_supportsCaching(supportsCaching)
    , m_lastZoom(lastZoom)
    , m_lastLatitude(lastLatitude)
    , m_lastLongitude(lastLongitude)
    , m_defaultZoom(defaultZoom)
    , m_defaultLatitude(defaultLatitude)
    , m_defaultLongitude(defaultLongitude)
    , m_minZoom(minZoom)
    , m_maxZoom(maxZoom)
    , m_mapFilePath(mapFilePath)
    , m_userAgent(userAgent)
    , m_filesize(filesize)
    , m_timeModified(timeModified)
    , m_attribution(attribution)
    , m_cacheSize(cacheSize)
    , m_boundingBox(boundingBox)
    , m_flags(flags)
    , m_languages(languages)
    , m_preferedLanguage(preferedLanguage)
    , m_sandBoxingdata(sandBoxingdata)
    , m_mapProjection(mapProjection)
    , m_supportsStyling(isStyledType(mapType))
{
    // The initialiser list has already set the flag for the starting type, since no signal is
    // emitted during construction; this connection covers later changes of type.
    connect(this, &MapFileObject::mapTypeChanged, this, &MapFileObject::mapTypeChangedInternal);
}

bool MapFileObject::isOnlineMap() const
{
    // These are the same three types that getIndexForMapType() gives a row in the online picker; a
    // new network type has to be added in both places.
    return m_mapType == MapType_Online || m_mapType == MapType_Online_Overlay
        || m_mapType == MapType_WMS;
}

QGeoCoordinate MapFileObject::getLastPositionAsGeoCoordinate() const
{
    // The constructor stores latitude and longitude without a range check. A latitude beyond 90
    // degrees or a longitude beyond 180 degrees, either way, gives an invalid coordinate here.
    return QGeoCoordinate(m_lastLatitude, m_lastLongitude);
}

QGeoCoordinate MapFileObject::getDefaultPositionAsGeoCoordinate() const
{
    return QGeoCoordinate(m_defaultLatitude, m_defaultLongitude);
}

QString MapFileObject::getMapTypeString() const
{
    return getMapTypeStringForType(m_mapType);
}

QString MapFileObject::getMapTypeStringForType(MapFileObject::MapType mapType)
{
    // The switch has no default, so a compiler can warn when a new type lacks a name. A number
    // outside the enumeration, for instance cast from a stored value, matches no case and reaches
    // the null string below.
    switch (mapType) {
    case MapType_Online:
        return tr("Online map");
    case MapType_Mapsforge:
        return tr("Mapsforge map");
    case MapType_Sqlite_MBTiles:
        return tr("MBTiles SQLite map");
    case MapType_Online_Overlay:
        return tr("Online overlay map");
    case MapType_MapsforgeMultimap:
        return tr("Mapsforge multi-map");
    case MapType_WMS:
        return tr("WMS map");
    case MapType_Sqlite_Locus:
        return tr("Locus SQLite map");
    case MapType_Hillshader:
        // Two separate translation texts; the second begins with the space that parts them.
        return tr("Offline hillshader") + tr(" (EXPERIMENTAL!)");
    case MapType_LASTENTRY:
        break;
    }
    return QString();
}

QStringList MapFileObject::getSupportedMapTypes(bool online)
{
    QStringList names;
    // Names are appended in order of type value, so they match the picker rows only while
    // getIndexForMapType() numbers its rows in that same order. Offline, types 1, 2, 4, 6 and 7
    // give rows 0 to 4; online, types 0, 3 and 5 give rows 0 to 2.
    for (int type = MapType_Online; type < MapType_LASTENTRY; ++type) {
        if (getIndexForMapType(MapType(type), online) >= 0)
            names.append(getMapTypeStringForType(MapType(type)));
    }
    return names;
}

// Rows within each picker must stay unique and without gaps, because getMapTypeForIndex() searches
// them and getSupportedMapTypes() relies on their order.
int MapFileObject::getIndexForMapType(MapFileObject::MapType mapType, bool online)
{
    if (online) {
        switch (mapType) {
        case MapType_Online:
            return 0;
        case MapType_Online_Overlay:
            return 1;
        case MapType_WMS:
            return 2;
        default:
            return -1;
        }
    }
    switch (mapType) {
    case MapType_Mapsforge:
        return 0;
    case MapType_Sqlite_MBTiles:
        return 1;
    case MapType_MapsforgeMultimap:
        return 2;
    case MapType_Sqlite_Locus:
        return 3;
    case MapType_Hillshader:
        return 4;
    default:
        return -1;
    }
}

MapFileObject::MapType MapFileObject::getMapTypeForIndex(int index, bool online)
{
    // Inverts getIndexForMapType() by trying each type in turn. For offline row 2, types 0 to 3
    // give -1, 0, 1 and -1, then type 4 gives 2, so the result is MapType_MapsforgeMultimap.
    // Offline row 5 matches nothing and ends at MapType_LASTENTRY.
    for (int type = MapType_Online; type < MapType_LASTENTRY; ++type) {
        if (getIndexForMapType(MapType(type), online) == index)
            return MapType(type);
    }
    return MapType_LASTENTRY;
}

QStringList MapFileObject::getSupportedMapProjections()
{
    // The order has to follow the values of MapProjection, 0 and then 1, because a row is used as
    // the value.
    return {tr("EPSG:4326"), tr("EPSG:900913")};
}

MapFileObject *MapFileObject::clone(bool keepDbRowId) const
{
    // Arguments go by position, and many neighbours share a type, so two swapped ones would still
    // compile. A field added to the constructor must be added here too, or the copy silently gets
    // its default. Signal connections made to this record do not carry over.
    return new MapFileObject(keepDbRowId ? m_dbRowId : -1, m_mapType, m_mapIdentifier, m_name,
                             m_comments, m_cacheDatabaseFile, m_supportsCaching, m_lastZoom,
                             m_lastLatitude, m_lastLongitude, m_defaultZoom, m_defaultLatitude,
                             m_defaultLongitude, m_minZoom, m_maxZoom, m_mapFilePath, m_userAgent,
                             m_filesize, m_timeModified, m_attribution, m_cacheSize, m_boundingBox,
                             m_flags, m_languages, m_preferedLanguage, m_sandBoxingdata,
                             m_mapProjection);
}

void MapFileObject::mapTypeChangedInternal(MapFileObject::MapType mapType)
{
    // Works from the type carried by the signal. Changing from Mapsforge to multi-map leaves the
    // flag true, while changing from Mapsforge to online makes it false.
    assign(this, m_supportsStyling, isStyledType(mapType), &MapFileObject::supportsStylingChanged);
}

bool MapFileObject::set_dbRowId(qlonglong dbRowId)
{
    return assign(this, m_dbRowId, dbRowId, &MapFileObject::dbRowIdChanged);
}

bool MapFileObject::set_mapType(MapFileObject::MapType mapType)
{
    // Changes of type have to go through this signal; writing m_mapType directly would leave the
    // styling flag at its old value.
    return assign(this, m_mapType, mapType, &MapFileObject::mapTypeChanged);
}

bool MapFileObject::set_mapIdentifier(const QString &mapIdentifier)
{
    return assign(this, m_mapIdentifier, mapIdentifier, &MapFileObject::mapIdentifierChanged);
}

bool MapFileObject::set_name(const QString &name)
{
    return assign(this, m_name, name, &MapFileObject::nameChanged);
}

bool MapFileObject::set_comments(const QString &comments)
{
    return assign(this, m_comments, comments, &MapFileObject::commentsChanged);
}

bool MapFileObject::set_cacheDatabaseFile(const QString &cacheDatabaseFile)
{
    return assign(this, m_cacheDatabaseFile, cacheDatabaseFile,
                  &MapFileObject::cacheDatabaseFileChanged);
}

bool MapFileObject::set_supportsCaching(bool supportsCaching)
{
    return assign(this, m_supportsCaching, supportsCaching, &MapFileObject::supportsCachingChanged);
}

bool MapFileObject::set_lastZoom(float lastZoom)
{
    return assign(this, m_lastZoom, lastZoom, &MapFileObject::lastZoomChanged);
}

bool MapFileObject::set_lastLatitude(double lastLatitude)
{
    // Latitude and longitude are set one at a time, so between the two calls
    // getLastPositionAsGeoCoordinate() pairs the new latitude with the old longitude. The default
    // position behaves the same way.
    return assign(this, m_lastLatitude, lastLatitude, &MapFileObject::lastLatitudeChanged);
}

bool MapFileObject::set_lastLongitude(double lastLongitude)
{
    return assign(this, m_lastLongitude, lastLongitude, &MapFileObject::lastLongitudeChanged);
}

bool MapFileObject::set_defaultZoom(int defaultZoom)
{
    return assign(this, m_defaultZoom, defaultZoom, &MapFileObject::defaultZoomChanged);
}

bool MapFileObject::set_defaultLatitude(double defaultLatitude)
{
    return assign(this, m_defaultLatitude, defaultLatitude, &MapFileObject::defaultLatitudeChanged);
}

bool MapFileObject::set_defaultLongitude(double defaultLongitude)
{
    return assign(this, m_defaultLongitude, defaultLongitude,
                  &MapFileObject::defaultLongitudeChanged);
}

bool MapFileObject::set_minZoom(int minZoom)
{
    // The limit is not compared with the maximum zoom. Moving a range from 1–5 to 8–12 passes
    // through 8–5 when the minimum is set first, but through 1–12 when the maximum is.
    return assign(this, m_minZoom, minZoom, &MapFileObject::minZoomChanged);
}

bool MapFileObject::set_maxZoom(int maxZoom)
{
    return assign(this, m_maxZoom, maxZoom, &MapFileObject::maxZoomChanged);
}

bool MapFileObject::set_mapFilePath(const QString &mapFilePath)
{
    // Type, file size, time stamp and bounding box stay as they were; a caller that points the
    // record at another file sets those itself.
    return assign(this, m_mapFilePath, mapFilePath, &MapFileObject::mapFilePathChanged);
}

bool MapFileObject::set_userAgent(const QString &userAgent)
{
    return assign(this, m_userAgent, userAgent, &MapFileObject::userAgentChanged);
}

bool MapFileObject::set_filesize(qlonglong filesize)
{
    return assign(this, m_filesize, filesize, &MapFileObject::filesizeChanged);
}

bool MapFileObject::set_timeModified(qlonglong timeModified)
{
    return assign(this, m_timeModified, timeModified, &MapFileObject::timeModifiedChanged);
}

bool MapFileObject::set_attribution(const QString &attribution)
{
    return assign(this, m_attribution, attribution, &MapFileObject::attributionChanged);
}

bool MapFileObject::set_cacheSize(int cacheSize)
{
    // Independent of supportsCaching: neither setter adjusts the other's field.
    return assign(this, m_cacheSize, cacheSize, &MapFileObject::cacheSizeChanged);
}

bool MapFileObject::set_boundingBox(const QGeoRectangle &boundingBox)
{
    return assign(this, m_boundingBox, boundingBox, &MapFileObject::boundingBoxChanged);
}

bool MapFileObject::set_flags(const QString &flags)
{
    return assign(this, m_flags, flags, &MapFileObject::flagsChanged);
}

bool MapFileObject::set_languages(const QString &languages)
{
    return assign(this, m_languages, languages, &MapFileObject::languagesChanged);
}

bool MapFileObject::set_preferedLanguage(const QString &preferedLanguage)
{
    return assign(this, m_preferedLanguage, preferedLanguage,
                  &MapFileObject::preferedLanguageChanged);
}

bool MapFileObject::set_sandBoxingdata(const QByteArray &sandBoxingdata)
{
    return assign(this, m_sandBoxingdata, sandBoxingdata, &MapFileObject::sandBoxingdataChanged);
}

bool MapFileObject::set_mapProjection(MapFileObject::MapProjection mapProjection)
{
    return assign(this, m_mapProjection, mapProjection, &MapFileObject::mapProjectionChanged);
}

bool MapFileObject::set_checked(bool checked)
{
    // Unlike the fields of the other setters, this one is no constructor argument, which is why
    // clone() cannot pass it on.
    return assign(this, m_checked, checked, &MapFileObject::checkedChanged);
}
