#ifndef MFLAYERUTIL_H
#define MFLAYERUTIL_H

#include <QList>
#include <QSet>
#include <QSharedPointer>

class MFBoundingBox;
class MFMapElementContainer;
class MFPoint;
class MFTile;
class MFTilePosition;

/** Label selection and tile ranges over a bounding box. */
class MFLayerUtil
{
public:
    MFLayerUtil() = default;

    /**
     * The labels of @p input that can be drawn together, most important
     * first: @p input is sorted by descending priority (labels of equal
     * priority keep their order, so the same input always gives the same
     * choice), and each label is kept unless a label kept before clashes with
     * it.
     */
    static QList<QSharedPointer<MFMapElementContainer>>
    collisionFreeOrdered(QList<QSharedPointer<MFMapElementContainer>> &input);
    /**
     * The tiles of @p zoomLevel covering @p boundingBox, row by row from the
     * top, each with its origin relative to @p topLeftPoint.
     */
    static QList<MFTilePosition> getTilePositions(const MFBoundingBox &boundingBox, int zoomLevel,
                                                  const MFPoint &topLeftPoint, int tileSize);
    /** The tiles of @p zoomLevel covering @p boundingBox. */
    static QSet<MFTile> getTiles(const MFBoundingBox &boundingBox, int zoomLevel, int tileSize);
};

/** The upper-left tile of @p zoomLevel covering @p boundingBox. */
MFTile getUpperLeft(const MFBoundingBox &boundingBox, int zoomLevel, int tileSize);
/** The lower-right tile of @p zoomLevel covering @p boundingBox. */
MFTile getLowerRight(const MFBoundingBox &boundingBox, int zoomLevel, int tileSize);
/** Every tile from @p upperLeft to @p lowerRight inclusive; empty when @p lowerRight lies above or left of it. */
QSet<MFTile> getTiles(const MFTile &upperLeft, const MFTile &lowerRight);

#endif // MFLAYERUTIL_H
