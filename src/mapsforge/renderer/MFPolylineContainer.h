#ifndef MFPOLYLINECONTAINER_H
#define MFPOLYLINECONTAINER_H

#include "MFPoint.h"
#include "MFShapeContainer.h"
#include "MFTag.h"
#include "MFTile.h"

#include <QList>
#include <QSharedPointer>
#include <QVector>

class MFWay;

/**
 * A way (or ring) prepared for drawing on the tiles from upperLeft to
 * lowerRight.
 *
 * Pixel coordinates are made on first demand and kept: the absolute ones from
 * the way's coordinates (the way is released right after), and from them the
 * ones relative to the upper-left tile's origin and the centre.
 */
class MFPolylineContainer : public MFShapeContainer
{
public:
    /**
     * Keeps @p way (not null) with its tags and layer; closed when the first and last
     * positions of its first coordinate list coincide.
     */
    MFPolylineContainer(const QSharedPointer<MFWay> &way, const MFTile &upperLeft, const MFTile &lowerRight);
    /**
     * A polyline of absolute pixel @p coordinates on layer 0; closed when the
     * first and last points are exactly equal.
     */
    MFPolylineContainer(const QVector<MFPoint> &coordinates, const MFTile &upperLeft, const MFTile &lowerRight,
                        const QList<MFTag> &tags);

    MFShapeType::ShapeType getShapeType() const override;

    /** One list per coordinate list of the way, in absolute pixels at the upper-left tile's zoom level. */
    const QVector<QVector<MFPoint>> &getCoordinatesAbsolute();
    /** getCoordinatesAbsolute() shifted by the upper-left tile's origin. */
    const QVector<QVector<MFPoint>> &getCoordinatesRelativeToOrigin();
    /** The centre of the bounding box of the first list, in absolute pixels; invalid when there is none. */
    MFPoint getCenterAbsolute();

    bool isClosedWay() const { return closedWay; }
    int getLayer() const { return layer; }
    const QList<MFTag> &getTags() const { return tags; }
    const MFTile &getUpperLeft() const { return upperLeft; }
    const MFTile &getLowerRight() const { return lowerRight; }
    /** The source way until the absolute coordinates are made; null afterwards, or when built from points. */
    const QSharedPointer<MFWay> &getWay() const { return way; }

private:
    MFPoint center;
    QVector<QVector<MFPoint>> coordinatesAbsolute;
    QVector<QVector<MFPoint>> coordinatesRelativeToOrigin;
    QList<MFTag> tags;
    int layer;
    MFTile upperLeft;
    MFTile lowerRight;
    bool closedWay;
    QSharedPointer<MFWay> way;
};

#endif // MFPOLYLINECONTAINER_H
