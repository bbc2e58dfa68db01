/*
 * Converts a shape between its comma-separated text and its list of coordinates.
 */
#include "MapOverlayShapeGeometry.h"

#include <QStringList>

MapOverlayShapeGeometry::MapOverlayShapeGeometry(const QString &text)
{
    if (text.isEmpty())
        return;
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char(','));
    // The bound needs a whole pair: "1,2,3" has three parts, so i = 0 takes 1 and 2, and i = 2
    // stops because 3 < 3 fails.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        m_coordinates.append(QGeoCoordinate(parts.at(i).toDouble(), parts.at(i + 1).toDouble()));
}

QString MapOverlayShapeGeometry::getGeometryAsString() const
{
    QStringList parts;
    parts.reserve(m_coordinates.size() * 2);
    for (const QGeoCoordinate &coordinate : m_coordinates) {
        // Six significant digits make 107.123456 "107.123", so reading the text back can give
        // slightly different coordinates.
        parts.append(QString::number(coordinate.latitude(), 'g', 6));
        parts.append(QString::number(coordinate.longitude(), 'g', 6));
    }
    return parts.join(QLatin1Char(','));
}

bool MapOverlayShapeGeometry::operator==(const MapOverlayShapeGeometry &other) const
{
    return m_coordinates == other.m_coordinates;
}
