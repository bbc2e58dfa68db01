#ifndef MFSUBFILEPARAMETER_H
#define MFSUBFILEPARAMETER_H

#include <QtGlobal>

class MFSubFileParameterBuilder;

/**
 * One sub-file of a map file: the map data of one zoom interval, stored as one
 * block per tile of its base zoom level inside the map's bounding box, behind a
 * block index.
 *
 * Addresses are absolute file offsets. The block grid is derived from the map's
 * bounding box at the base zoom level; blocks are numbered row by row from the
 * top-left tile.
 */
class MFSubFileParameter
{
public:
    /** The width of one block index entry in bytes. */
    static const int BYTES_PER_INDEX_ENTRY = 5;

    explicit MFSubFileParameter(const MFSubFileParameterBuilder &builder);

    /** Same object, or equal startAddress, subFileSize and baseZoomLevel. */
    bool equals(const MFSubFileParameter &other) const;
    bool operator==(const MFSubFileParameter &other) const { return equals(other); }
    bool operator!=(const MFSubFileParameter &other) const { return !equals(other); }
    int hashCode() const { return hash; }

    const int baseZoomLevel;
    const qint64 blocksHeight;
    const qint64 blocksWidth;
    const qint64 boundaryTileBottom;
    const qint64 boundaryTileLeft;
    const qint64 boundaryTileRight;
    const qint64 boundaryTileTop;
    /** The first byte after the block index. */
    const qint64 indexEndAddress;
    /** Where the block index starts: behind the index signature in debug files. */
    const qint64 indexStartAddress;
    const qint64 numberOfBlocks;
    const qint64 startAddress;
    const qint64 subFileSize;
    const int zoomLevelMax;
    const int zoomLevelMin;

private:
    int calculateHashCode() const;

    const int hash;
};

uint qHash(const MFSubFileParameter &parameter);
uint qHash(const MFSubFileParameter *parameter);

#endif // MFSUBFILEPARAMETER_H
