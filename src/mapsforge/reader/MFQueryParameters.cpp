/*
 * Translates requested tiles first into base-zoom tiles and then into blocks of a sub-file.
 * calculateBaseTiles() must run before calculateBlocks(), which works from the rectangle it leaves
 * in the members. The zoom level is taken from the upper-left tile alone, so both corners must
 * have the same one.
 */
#include "MFQueryParameters.h"

#include "MFQueryCalculations.h"
#include "MFSubFileParameter.h"
#include "MFTile.h"

#include <algorithm>

void MFQueryParameters::calculateBaseTiles(const MFTile &tile, const QSharedPointer<MFSubFileParameter> &subFileParameter)
{
    calculateBaseTiles(tile, tile, subFileParameter);
}

void MFQueryParameters::calculateBaseTiles(const MFTile &upperLeft, const MFTile &lowerRight,
                                           const QSharedPointer<MFSubFileParameter> &subFileParameter)
{
    const int baseZoomLevel = subFileParameter->baseZoomLevel;
    if (upperLeft.zoomLevel < baseZoomLevel) {
        // Each requested tile covers a square of 2^d base tiles on a side.
        const qint64 span = qint64(1) << qMin(baseZoomLevel - upperLeft.zoomLevel, 31);
        // With a base zoom two levels deeper, span is 4 and tile 5 covers base tiles 20 to 23.
        fromBaseTileX = upperLeft.tileX * span;
        fromBaseTileY = upperLeft.tileY * span;
        toBaseTileX = lowerRight.tileX * span + span - 1;
        toBaseTileY = lowerRight.tileY * span + span - 1;
        useTileBitmask = false;
    } else if (upperLeft.zoomLevel > baseZoomLevel) {
        // Each requested tile lies inside one base tile.
        const int zoomLevelDifference = upperLeft.zoomLevel - baseZoomLevel;
        // Shifting by the operand's width or more is undefined in C++, hence the cap. Two levels
        // below the base zoom, tile 53 lies in base tile 13.
        const int shift = qMin(zoomLevelDifference, 31);
        fromBaseTileX = upperLeft.tileX >> shift;
        fromBaseTileY = upperLeft.tileY >> shift;
        toBaseTileX = lowerRight.tileX >> shift;
        toBaseTileY = lowerRight.tileY >> shift;
        useTileBitmask = true;
        // The bitmask is set only here; in the other branches it keeps its old value and
        // useTileBitmask tells readers to ignore it.
        queryTileBitmask = MFQueryCalculations::calculateTileBitmask(upperLeft, lowerRight, zoomLevelDifference);
    } else {
        fromBaseTileX = upperLeft.tileX;
        fromBaseTileY = upperLeft.tileY;
        toBaseTileX = lowerRight.tileX;
        toBaseTileY = lowerRight.tileY;
        useTileBitmask = false;
    }
}

void MFQueryParameters::calculateBlocks(const QSharedPointer<MFSubFileParameter> &subFileParameter)
{
    // With a left boundary of 100 and a width of 10, base tiles 95 to 103 become blocks 0 to 3,
    // while 120 to 121 become 20 to 9, an empty range.
    fromBlockX = std::max<qint64>(fromBaseTileX - subFileParameter->boundaryTileLeft, 0);
    fromBlockY = std::max<qint64>(fromBaseTileY - subFileParameter->boundaryTileTop, 0);
    toBlockX = std::min<qint64>(toBaseTileX - subFileParameter->boundaryTileLeft, subFileParameter->blocksWidth - 1);
    toBlockY = std::min<qint64>(toBaseTileY - subFileParameter->boundaryTileTop, subFileParameter->blocksHeight - 1);
}
