#ifndef MFTILE_H
#define MFTILE_H

#include "MFBoundingBox.h"
#include "MFPoint.h"
#include "MFRectangle.h"

#include <QSet>

/**
 * One square Web-Mercator map tile: column, row from the north, zoom level and
 * edge length in pixels.
 *
 * A tile's identity is (tileX, tileY, zoomLevel, tileSize). Its geographic box
 * and pixel origin are computed on first use and cached, without locking: a
 * tile is used by one thread at a time. Out-of-range numbers are logged as
 * warnings and kept, so such a tile is still usable.
 */
class MFTile
{
public:
    /** The invalid tile: −1 in every number, map size 0. */
    MFTile();
    MFTile(int tileX, int tileY, int zoomLevel, int tileSize);

    /** 2^zoomLevel − 1; warns and gives 0 for a negative zoom level. */
    static int getMaxTileNumber(int zoomLevel);

    /** Non-negative numbers and a positive tile size (upper bounds are not checked). */
    bool isValid() const;

    /** The tile's box in degrees, clamped to the Web-Mercator world; cached. */
    MFBoundingBox getBoundingBox() const;
    /** The tile's upper-left corner in absolute map pixels; cached. */
    const MFPoint &getOrigin() const;
    /** The tile's area in absolute map pixels. */
    MFRectangle getBoundaryAbsolute() const;
    /** The tile's area in pixels relative to its own origin. */
    MFRectangle getBoundaryRelative() const;

    /** Neighbouring tiles at the same zoom level, wrapping around the map's edges. */
    MFTile getLeft() const;
    MFTile getRight() const;
    MFTile getAbove() const;
    MFTile getBelow() const;
    MFTile getAboveLeft() const;
    MFTile getAboveRight() const;
    MFTile getBelowLeft() const;
    MFTile getBelowRight() const;
    /** The eight neighbours; equal tiles collapse (the zoom-0 tile is its own neighbour). */
    QSet<MFTile> getNeighbours() const;

    /** The tile one zoom level up that covers this one; the invalid tile (−1, −1, −1, −1) for zoom 0. */
    MFTile getParent() const;
    /** Column offset of this tile inside the area of its ancestor @p other, in tiles of this zoom level. */
    int getShiftX(const MFTile &other) const;
    /** Row offset of this tile inside the area of its ancestor @p other, in tiles of this zoom level. */
    int getShiftY(const MFTile &other) const;

    /** The box covering the tile range from @p upperLeft to @p lowerRight. */
    static MFBoundingBox getBoundingBox(const MFTile &upperLeft, const MFTile &lowerRight);
    /** The absolute pixel area of the tile range from @p upperLeft to @p lowerRight. */
    static MFRectangle getBoundaryAbsolute(const MFTile &upperLeft, const MFTile &lowerRight);
    /** Whether two tile ranges of the same zoom level overlap. */
    static bool tileAreasOverlap(const MFTile &upperLeft1, const MFTile &lowerRight1,
                                 const MFTile &upperLeft2, const MFTile &lowerRight2);

    /** Same object, or equal tileX, tileY, zoomLevel and tileSize. */
    bool equals(const MFTile &other) const;
    bool operator==(const MFTile &other) const { return equals(other); }
    bool operator!=(const MFTile &other) const { return !equals(other); }
    int hashCode() const;

    qint64 mapSize;
    qint32 tileSize;
    qint32 tileX;
    qint32 tileY;
    qint32 zoomLevel;

private:
    mutable MFBoundingBox m_boundingBox;
    mutable MFPoint m_origin;
};

uint qHash(const MFTile &tile);
uint qHash(const MFTile *tile);

#endif // MFTILE_H
