#ifndef MFTILEPOSITION_H
#define MFTILEPOSITION_H

#include "MFPoint.h"
#include "MFTile.h"

/** A tile with its top-left corner in pixels relative to a reference point chosen by the caller. */
class MFTilePosition
{
public:
    MFTilePosition(const MFTile &tile, const MFPoint &point);

    MFPoint point;
    MFTile tile;
};

#endif // MFTILEPOSITION_H
