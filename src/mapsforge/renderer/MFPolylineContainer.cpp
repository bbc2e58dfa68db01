/*
 * Converts a way's geographic positions to pixels in stages, each made when first asked for and
 * then kept. The absolute coordinates feed both the origin-relative ones and the centre, so asking
 * for either of those runs the conversion if it is still due.
 */
#include "MFPolylineContainer.h"

#include "MFGeometryUtils.h"
#include "MFLatLongUtils.h"
#include "MFMercatorProjection.h"
#include "MFWay.h"

// Whether the way is closed is settled here, because its positions are given up once the pixels
// exist.
MFPolylineContainer::MFPolylineContainer(const QSharedPointer<MFWay> &way, const MFTile &upperLeft,
                                         const MFTile &lowerRight)
    : tags(way->tags)
    , layer(way->layer)
    , upperLeft(upperLeft)
    , lowerRight(lowerRight)
    , closedWay(!way->latLongs.isEmpty() && MFLatLongUtils::isClosedWay(way->latLongs.first()))
    , way(way)
{
}

MFPolylineContainer::MFPolylineContainer(const QVector<MFPoint> &coordinates, const MFTile &upperLeft,
                                         const MFTile &lowerRight, const QList<MFTag> &tags)
    : coordinatesAbsolute({coordinates})
    , tags(tags)
    , layer(0)
    , upperLeft(upperLeft)
    , lowerRight(lowerRight)
    , closedWay(!coordinates.isEmpty() && coordinates.first().equals(coordinates.last()))
{
}

MFShapeType::ShapeType MFPolylineContainer::getShapeType() const
{
    return MFShapeType::POLYLINE;
}

const QVector<QVector<MFPoint>> &MFPolylineContainer::getCoordinatesAbsolute()
{
    // A container built from points holds its one list from the start and has no way, so it skips
    // this.
    if (coordinatesAbsolute.isEmpty() && way) {
        const qint64 mapSize = upperLeft.mapSize;
        coordinatesAbsolute.reserve(way->latLongs.size());
        for (const QVector<MFLatLong> &latLongs : way->latLongs) {
            QVector<MFPoint> points;
            points.reserve(latLongs.size());
            for (const MFLatLong &latLong : latLongs)
                points.append(MFMercatorProjection::getPixelAbsolute(latLong, mapSize));
            coordinatesAbsolute.append(points);
        }
        // Drops this container's reference only after the last read of the positions; the check
        // above relies on the pixels being stored by then.
        way.reset();
    }
    return coordinatesAbsolute;
}

const QVector<QVector<MFPoint>> &MFPolylineContainer::getCoordinatesRelativeToOrigin()
{
    if (coordinatesRelativeToOrigin.isEmpty()) {
        const MFPoint &origin = upperLeft.getOrigin();
        const QVector<QVector<MFPoint>> &absolute = getCoordinatesAbsolute();
        coordinatesRelativeToOrigin.reserve(absolute.size());
        for (const QVector<MFPoint> &list : absolute) {
            QVector<MFPoint> points;
            points.reserve(list.size());
            // With the origin at (768, 512), the absolute point (1000, 520) becomes (232, 8).
            for (const MFPoint &point : list)
                points.append(MFPoint(point.x - origin.x, point.y - origin.y));
            coordinatesRelativeToOrigin.append(points);
        }
    }
    return coordinatesRelativeToOrigin;
}

MFPoint MFPolylineContainer::getCenterAbsolute()
{
    // An invalid centre means it has not been computed yet. An empty first list leaves it invalid,
    // so the next call tries again.
    if (!center.isValid()) {
        const QVector<QVector<MFPoint>> &absolute = getCoordinatesAbsolute();
        if (!absolute.isEmpty())
            center = MFGeometryUtils::calculateCenterOfBoundingBox(absolute.first());
    }
    return center;
}
