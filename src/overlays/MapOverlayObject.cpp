/*
 * Holds the data of one map feature, fixed at construction except for what its setters change, and
 * tells listeners through loadedChanged() when it is to leave the map.
 */
#include "MapOverlayObject.h"

#include <PropertyAssign.h>

#include <QUrl>

MapOverlayObject::MapOverlayObject(qint64 dbRowId, double minLatitude, double minLongitude,
                                   double maxLatitude, double maxLongitude,
                                   MapOverlayShapeType shapeType, const MapOverlayShapeGeometry &shape,
                                   const QString &name, const QString &description, const QString &url,
                                   const QString &iconName, const QString &colorStroke,
                                   const QString &colorFill, int minZoom, int maxZoom, QObject *parent)
    : QObject(parent)
    , m_dbRowId(dbRowId)
    , m_minLatitude(minLatitude)
    , m_minLongitude(minLongitude)
    , m_maxLatitude(maxLatitude)
    , m_maxLongitude(maxLongitude)
    , m_shapeType(shapeType)
    , m_shape(shape)
    , m_name(name)
    , m_description(description)
    , m_url(url)
    , m_iconName(iconName)
    , m_colorStroke(colorStroke)
    , m_colorFill(colorFill)
    , m_minZoom(minZoom)
    , m_maxZoom(maxZoom)
    , m_boundingBox(QGeoCoordinate(maxLatitude, minLongitude), QGeoCoordinate(minLatitude, maxLongitude))
{
}

MapOverlayObject::~MapOverlayObject()
{
    // Announced while the members still exist, so a direct listener can still read the feature.
    unload();
}

void MapOverlayObject::unload()
{
    m_loaded = false;
    // Emitted on every call, even when already unloaded, so listeners must cope with a repeat.
    Q_EMIT loadedChanged(false);
}

unsigned int MapOverlayObject::hash() const
{
    // Keeps the low 32 bits: row 4294967297 gives 1. Ids below 1 give 0.
    return m_dbRowId > 0 ? static_cast<unsigned int>(m_dbRowId & 0xffffffffu) : 0u;
}

QGeoCoordinate MapOverlayObject::getShapeCoordinateAt(int index) const
{
    // An index out of range yields an invalid coordinate.
    return m_shape.getGeometry().value(index);
}

int MapOverlayObject::getShapeCoordinateCount() const
{
    return m_shape.getGeometry().size();
}

bool MapOverlayObject::hasWebsite() const
{
    // Strict parsing rejects malformed addresses instead of repairing them; a text without a
    // scheme or host does not count either.
    const QUrl address(m_url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool MapOverlayObject::update_iconName(const QString &iconName)
{
    return PropertyAssign::assign(this, m_iconName, iconName, &MapOverlayObject::iconNameChanged);
}
