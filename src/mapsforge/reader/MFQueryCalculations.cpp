#include "MFQueryCalculations.h"

#include "MFTile.h"

namespace {
/** Picks one of four values by the parities of (x, y): (even, even), (odd, even), (even, odd), (odd, odd). */
int byParity(qint64 x, qint64 y, int evenEven, int oddEven, int evenOdd, int oddOdd)
{
    if (x % 2 == 0)
        return y % 2 == 0 ? evenEven : evenOdd;
    return y % 2 == 0 ? oddEven : oddOdd;
}

/** @p value shifted right by @p bits (none for a negative count), without shifting past the width. */
qint64 shiftRight(qint64 value, int bits)
{
    if (bits <= 0)
        return value;
    return bits >= 63 ? (value < 0 ? -1 : 0) : value >> bits;
}

/** The quarter of its base tile that the tile (@p tileX, @p tileY) one level deeper covers. */
int firstLevelBitmask(qint64 tileX, qint64 tileY)
{
    return byParity(tileX, tileY, 0xcc00, 0x3300, 0x00cc, 0x0033);
}

/** The bit of the sub-tile (@p subtileX, @p subtileY) two levels below the base zoom. */
int secondLevelBitmask(qint64 subtileX, qint64 subtileY)
{
    const qint64 parentTileX = subtileX >> 1;
    const qint64 parentTileY = subtileY >> 1;
    if (parentTileX % 2 == 0 && parentTileY % 2 == 0)
        return MFQueryCalculations::getSecondLevelTileBitmaskUpperLeft(subtileX, subtileY);
    if (parentTileX % 2 != 0 && parentTileY % 2 == 0)
        return MFQueryCalculations::getSecondLevelTileBitmaskUpperRight(subtileX, subtileY);
    if (parentTileX % 2 == 0)
        return MFQueryCalculations::getSecondLevelTileBitmaskLowerLeft(subtileX, subtileY);
    return MFQueryCalculations::getSecondLevelTileBitmaskLowerRight(subtileX, subtileY);
}
}

int MFQueryCalculations::calculateTileBitmask(const MFTile &tile, int zoomLevelDifference)
{
    return calculateTileBitmask(tile, tile, zoomLevelDifference);
}

int MFQueryCalculations::calculateTileBitmask(const MFTile &upperLeft, const MFTile &lowerRight,
                                              int zoomLevelDifference)
{
    // The mask of a tile depends only on the position, inside its base tile, of the
    // grid cell holding it: one level below the base zoom the tile itself is a
    // quarter, from two levels on it lies in one of the 16 sub-tiles. Visiting one
    // period of cells along each axis therefore covers every mask of the rectangle.
    const int cellShift = qMax(zoomLevelDifference - 2, 0);
    const qint64 period = zoomLevelDifference == 1 ? 2 : 4;
    const qint64 fromX = shiftRight(upperLeft.tileX, cellShift);
    const qint64 fromY = shiftRight(upperLeft.tileY, cellShift);
    const qint64 toX = qMin(shiftRight(lowerRight.tileX, cellShift), fromX + period - 1);
    const qint64 toY = qMin(shiftRight(lowerRight.tileY, cellShift), fromY + period - 1);

    int bitmask = 0;
    for (qint64 x = fromX; x <= toX; ++x) {
        for (qint64 y = fromY; y <= toY; ++y)
            bitmask |= zoomLevelDifference == 1 ? firstLevelBitmask(x, y) : secondLevelBitmask(x, y);
    }
    return bitmask;
}

int MFQueryCalculations::getFirstLevelTileBitmask(const MFTile &tile)
{
    return firstLevelBitmask(tile.tileX, tile.tileY);
}

int MFQueryCalculations::getSecondLevelTileBitmaskUpperLeft(qint64 subtileX, qint64 subtileY)
{
    return byParity(subtileX, subtileY, 0x8000, 0x4000, 0x0800, 0x0400);
}

int MFQueryCalculations::getSecondLevelTileBitmaskUpperRight(qint64 subtileX, qint64 subtileY)
{
    return byParity(subtileX, subtileY, 0x2000, 0x1000, 0x0200, 0x0100);
}

int MFQueryCalculations::getSecondLevelTileBitmaskLowerLeft(qint64 subtileX, qint64 subtileY)
{
    return byParity(subtileX, subtileY, 0x0080, 0x0040, 0x0008, 0x0004);
}

int MFQueryCalculations::getSecondLevelTileBitmaskLowerRight(qint64 subtileX, qint64 subtileY)
{
    return byParity(subtileX, subtileY, 0x0020, 0x0010, 0x0002, 0x0001);
}
