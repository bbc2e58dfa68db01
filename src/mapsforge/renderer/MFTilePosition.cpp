/*
 * Stores its own copies of the tile and the point.
 */
#include "MFTilePosition.h"

MFTilePosition::MFTilePosition(const MFTile &tile, const MFPoint &point)
    : point(point)
    , tile(tile)
{
}
