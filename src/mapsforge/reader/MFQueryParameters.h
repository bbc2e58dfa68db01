#ifndef MFQUERYPARAMETERS_H
#define MFQUERYPARAMETERS_H

#include <QSharedPointer>

class MFSubFileParameter;
class MFTile;

/**
 * The geometry of one read request: the requested tiles as a rectangle of
 * base-zoom tiles, that rectangle as a range of blocks of the sub-file, and for
 * requests deeper than the base zoom the tile bitmask that selects ways.
 */
class MFQueryParameters
{
public:
    /** Sets the base-tile rectangle, useTileBitmask and queryTileBitmask for one tile. */
    void calculateBaseTiles(const MFTile &tile, const QSharedPointer<MFSubFileParameter> &subFileParameter);
    /** Sets the base-tile rectangle, useTileBitmask and queryTileBitmask for a tile rectangle. */
    void calculateBaseTiles(const MFTile &upperLeft, const MFTile &lowerRight,
                            const QSharedPointer<MFSubFileParameter> &subFileParameter);
    /**
     * Sets the block range from the base-tile rectangle, clamped to the sub-file's
     * block grid; a request outside the grid gives an empty range (a "to" below its "from").
     */
    void calculateBlocks(const QSharedPointer<MFSubFileParameter> &subFileParameter);

    qint64 fromBaseTileX = 0;
    qint64 fromBaseTileY = 0;
    qint64 fromBlockX = 0;
    qint64 fromBlockY = 0;
    int queryTileBitmask = 0;
    /** The requested zoom level clamped to the file's zoom range. */
    int queryZoomLevel = 0;
    qint64 toBaseTileX = 0;
    qint64 toBaseTileY = 0;
    qint64 toBlockX = 0;
    qint64 toBlockY = 0;
    /** The request is deeper than the base zoom level: ways are selected by tile bitmask. */
    bool useTileBitmask = false;
};

#endif // MFQUERYPARAMETERS_H
