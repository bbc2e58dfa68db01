#pragma once

#include <QGeoRectangle>
#include <QGeoShape>

/**
 * The box of the world a map shows, as searches, overlays and downloads take
 * it. Stateless; any thread.
 */
namespace ViewBox {

/**
 * The bounding rectangle of a map's @p visibleRegion, never wider than the
 * world. A view that shows every longitude (the world view, whose sides meet
 * on the far side of the world) gives the band from -180 to 180 degrees
 * between its top and bottom latitudes: its bounding rectangle alone would
 * read as a sliver of no width there. A box across the antimeridian stays
 * one, its west side east of its east side. Invalid for an invalid region.
 */
QGeoRectangle ofVisibleRegion(const QGeoShape &visibleRegion);

} // namespace ViewBox
