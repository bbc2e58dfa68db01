#pragma once

#include <QGeoCoordinate>
#include <QPointF>
#include <QQuickItem>
#include <QString>

#include <cmath>

/// Where a map item of the window stands, for the tests of the moves of its view.
namespace NearestViewTestSupport {

/// The latitude where the map's projection, and with it the world the map draws, ends.
constexpr double worldEdge = 85.0511287;

/**
 * Empty when the map item @p map stands at @p zoom as near to @p place as
 * that zoom allows: its middle on the place, or, for a place too near a pole
 * to be the middle at that zoom, on the place's meridian with the world's
 * edge on the place's side meeting the map's edge. Else what the view shows.
 */
inline QString nearestViewProblem(QQuickItem *map, const QGeoCoordinate &place, double zoom)
{
    const double shownZoom = map->property("zoomLevel").toDouble();
    const QGeoCoordinate centre = map->property("center").value<QGeoCoordinate>();
    const QString shown = QStringLiteral("the view shows %1 at zoom %2").arg(centre.toString()).arg(shownZoom);
    if (std::abs(shownZoom - zoom) > 1e-6)
        return shown + QStringLiteral(", not at zoom %1").arg(zoom);
    if (centre.distanceTo(place) < 1)
        return QString();
    if (std::abs(std::remainder(centre.longitude() - place.longitude(), 360.0)) > 1e-6)
        return shown + QStringLiteral(", off the meridian of %1").arg(place.toString());
    const bool north = place.latitude() > centre.latitude();
    QPointF edge;
    QMetaObject::invokeMethod(map, "fromCoordinate", Q_RETURN_ARG(QPointF, edge),
                              Q_ARG(QGeoCoordinate, QGeoCoordinate(north ? worldEdge : -worldEdge, centre.longitude())),
                              Q_ARG(bool, false));
    // The map keeps a unit or two of the world beyond its edge for its rounding.
    const double beyond = north ? -edge.y() : edge.y() - map->height();
    return beyond >= -0.5 && beyond <= 4
        ? QString()
        : shown + QStringLiteral(": the world's edge lies %1 units beyond the map's, short of %2").arg(beyond).arg(place.toString());
}

} // namespace NearestViewTestSupport
