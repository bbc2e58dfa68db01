#pragma once

#include <QGeoCoordinate>
#include <QList>
#include <QMetaType>
#include <QString>

/**
 * The ordered coordinates of an overlay line or polygon (latitude and
 * longitude only) and their text form in overlay databases: latitude and
 * longitude of each coordinate in turn, in decimal degrees, separated by
 * commas ("48.1,7.5,48.2,7.6").
 */
class MapOverlayShapeGeometry
{
public:
    MapOverlayShapeGeometry() = default;
    /**
     * The coordinates of the text form @p text: the parts between commas
     * (empty ones kept) are taken in pairs as latitude and longitude, an odd
     * last part is ignored, and a part that is no number reads as 0.
     */
    explicit MapOverlayShapeGeometry(const QString &text);

    /// The coordinates, in their order.
    QList<QGeoCoordinate> &getGeometry() { return m_coordinates; }
    const QList<QGeoCoordinate> &getGeometry() const { return m_coordinates; }
    /// The text form, each number with six significant digits ("48.1235").
    QString getGeometryAsString() const;

    bool operator==(const MapOverlayShapeGeometry &other) const;
    bool operator!=(const MapOverlayShapeGeometry &other) const { return !(*this == other); }

private:
    QList<QGeoCoordinate> m_coordinates;
};

Q_DECLARE_METATYPE(MapOverlayShapeGeometry)
