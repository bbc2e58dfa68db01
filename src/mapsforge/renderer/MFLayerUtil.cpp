/*
 * Thins labels to a set without clashes and turns a bounding box into the tiles that cover it. The
 * tile functions first find the two corner tiles from the box's edges, then walk the rectangle
 * between them; one walk yields positions in row order, the other an unordered set.
 */
#include "MFLayerUtil.h"

#include "MFBoundingBox.h"
#include "MFMapElementContainer.h"
#include "MFMercatorProjection.h"
#include "MFTile.h"
#include "MFTilePosition.h"

#include <algorithm>

QList<QSharedPointer<MFMapElementContainer>>
MFLayerUtil::collisionFreeOrdered(QList<QSharedPointer<MFMapElementContainer>> &input)
{
    // Sorts the caller's own list, which stays reordered after the call. The order decides the
    // outcome: with priorities A over B over C, where B clashes with both others but A and C do
    // not clash, A is kept, B dropped and C kept, since only kept labels can block.
    std::stable_sort(input.begin(), input.end(), MFMapElementContainer::compare_priority_dsc);
    QList<QSharedPointer<MFMapElementContainer>> output;
    for (const QSharedPointer<MFMapElementContainer> &candidate : qAsConst(input)) {
        const bool clashes = std::any_of(output.cbegin(), output.cend(),
                                         [&candidate](const QSharedPointer<MFMapElementContainer> &kept) {
                                             return kept->clashesWith(candidate);
                                         });
        if (!clashes)
            output.append(candidate);
    }
    return output;
}

QList<MFTilePosition> MFLayerUtil::getTilePositions(const MFBoundingBox &boundingBox, int zoomLevel,
                                                    const MFPoint &topLeftPoint, int tileSize)
{
    const MFTile upperLeft = getUpperLeft(boundingBox, zoomLevel, tileSize);
    const MFTile lowerRight = getLowerRight(boundingBox, zoomLevel, tileSize);
    QList<MFTilePosition> positions;
    for (int tileY = upperLeft.tileY; tileY <= lowerRight.tileY; ++tileY) {
        for (int tileX = upperLeft.tileX; tileX <= lowerRight.tileX; ++tileX) {
            // With 256-pixel tiles, column 3 starts at pixel 768, so a reference x of 700 gives
            // 68.
            const MFPoint point(double(MFMercatorProjection::tileToPixel(tileX, tileSize)) - topLeftPoint.x,
                                double(MFMercatorProjection::tileToPixel(tileY, tileSize)) - topLeftPoint.y);
            positions.append(MFTilePosition(MFTile(tileX, tileY, zoomLevel, tileSize), point));
        }
    }
    return positions;
}

QSet<MFTile> MFLayerUtil::getTiles(const MFBoundingBox &boundingBox, int zoomLevel, int tileSize)
{
    // The leading :: picks the free function, which the member of the same name would otherwise
    // hide.
    return ::getTiles(getUpperLeft(boundingBox, zoomLevel, tileSize), getLowerRight(boundingBox, zoomLevel, tileSize));
}

MFTile getUpperLeft(const MFBoundingBox &boundingBox, int zoomLevel, int tileSize)
{
    // Tile rows count from north to south, so the top row comes from the largest latitude.
    return MFTile(MFMercatorProjection::longitudeToTileX(boundingBox.minLongitude, zoomLevel),
                  MFMercatorProjection::latitudeToTileY(boundingBox.maxLatitude, zoomLevel), zoomLevel, tileSize);
}

MFTile getLowerRight(const MFBoundingBox &boundingBox, int zoomLevel, int tileSize)
{
    return MFTile(MFMercatorProjection::longitudeToTileX(boundingBox.maxLongitude, zoomLevel),
                  MFMercatorProjection::latitudeToTileY(boundingBox.minLatitude, zoomLevel), zoomLevel, tileSize);
}

QSet<MFTile> getTiles(const MFTile &upperLeft, const MFTile &lowerRight)
{
    QSet<MFTile> tiles;
    // Both ends are included: columns 3 to 5 and rows 7 to 8 give six tiles.
    for (int tileY = upperLeft.tileY; tileY <= lowerRight.tileY; ++tileY)
        for (int tileX = upperLeft.tileX; tileX <= lowerRight.tileX; ++tileX)
            tiles.insert(MFTile(tileX, tileY, upperLeft.zoomLevel, upperLeft.tileSize));
    return tiles;
}
