#ifndef MFQUERYCALCULATIONS_H
#define MFQUERYCALCULATIONS_H

#include <QtGlobal>

class MFTile;

/**
 * Tile bitmasks of requests deeper than a sub-file's base zoom level.
 *
 * A base-zoom tile is divided into a 4 × 4 grid of the tiles two zoom levels
 * deeper; bit 15 − (4 × row + column) stands for the sub-tile in that row and
 * column, row 0 at the top. Way records carry such a mask of the sub-tiles they
 * touch, so that ways outside the request are skipped undecoded.
 */
class MFQueryCalculations
{
public:
    MFQueryCalculations() = default;

    /** The mask of the sub-tiles covered by @p tile, @p zoomLevelDifference levels below the base zoom. */
    static int calculateTileBitmask(const MFTile &tile, int zoomLevelDifference);
    /** The mask of the sub-tiles covered by the tile rectangle from @p upperLeft to @p lowerRight. */
    static int calculateTileBitmask(const MFTile &upperLeft, const MFTile &lowerRight, int zoomLevelDifference);

    /** The mask of a tile one level below the base zoom: one quarter of the grid. */
    static int getFirstLevelTileBitmask(const MFTile &tile);
    /** The bit of a sub-tile in the upper-left quadrant of the grid, chosen by its parities. */
    static int getSecondLevelTileBitmaskUpperLeft(qint64 subtileX, qint64 subtileY);
    static int getSecondLevelTileBitmaskUpperRight(qint64 subtileX, qint64 subtileY);
    static int getSecondLevelTileBitmaskLowerLeft(qint64 subtileX, qint64 subtileY);
    static int getSecondLevelTileBitmaskLowerRight(qint64 subtileX, qint64 subtileY);
};

#endif // MFQUERYCALCULATIONS_H
