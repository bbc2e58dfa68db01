/*
 * Turns a tile's column, row, zoom level and size into geographic and pixel areas, and steps from
 * it to neighbours and ancestors. The four-number constructor logs bad numbers and derives the map
 * size; the neighbour and parent methods build their results through it. Box and origin are
 * computed on demand and then kept, and the areas for tile ranges are put together from these
 * cached values. Since the number fields are public and the caches are not cleared, the numbers
 * must stay unchanged once a box or origin has been asked for.
 */
#include "MFTile.h"

#include "MFMercatorProjection.h"
#include "MFUtils.h"

#include <QDebug>

#include <algorithm>
#include <limits>

MFTile::MFTile()
    : mapSize(0)
    , tileSize(-1)
    , tileX(-1)
    , tileY(-1)
    , zoomLevel(-1)
{
}

MFTile::MFTile(int tileX, int tileY, int zoomLevel, int tileSize)
    : tileSize(tileSize)
    , tileX(tileX)
    , tileY(tileY)
    , zoomLevel(zoomLevel)
{
    if (tileX < 0)
        qWarning().nospace() << "tileX must not be negative: " << tileX;
    else if (tileY < 0)
        qWarning().nospace() << "tileY must not be negative: " << tileY;
    else if (zoomLevel < 0)
        qWarning().nospace() << "zoomLevel must not be negative: " << zoomLevel;

    // For a negative zoom level this call logs its own warning and returns 0, so a column above 0
    // is then reported as well.
    const int maxTileNumber = getMaxTileNumber(zoomLevel);
    if (tileX > maxTileNumber)
        qWarning().nospace() << "invalid tileX number on zoom level " << zoomLevel << ": " << tileX;
    else if (tileY > maxTileNumber)
        qWarning().nospace() << "invalid tileY number on zoom level " << zoomLevel << ": " << tileY;

    mapSize = MFMercatorProjection::getMapSize(zoomLevel, tileSize);
}

int MFTile::getMaxTileNumber(int zoomLevel)
{
    if (zoomLevel < 0) {
        qWarning().nospace() << "zoomLevel must not be negative: " << zoomLevel;
        return 0;
    }
    // Beyond zoom 30 the count of tiles no longer fits an int; saturate.
    if (zoomLevel > 30)
        return std::numeric_limits<int>::max();
    // Zoom 3 has 8 columns, numbered 0 to 7. At zoom 30 the shifted value, 1073741824, still fits
    // an int.
    return (1 << zoomLevel) - 1;
}

bool MFTile::isValid() const
{
    return tileX >= 0 && tileY >= 0 && zoomLevel >= 0 && tileSize > 0;
}

MFBoundingBox MFTile::getBoundingBox() const
{
    if (!m_boundingBox.isValid()) {
        // Rows count from the north, so the southern edge is the top of the next row. Widening to
        // qint64 first keeps the + 1 from overflowing at the largest int.
        const double minLatitude = std::max(MFMercatorProjection::tileYToLatitude(qint64(tileY) + 1, zoomLevel),
                                            MFMercatorProjection::LATITUDE_MIN);
        const double minLongitude = std::max(MFMercatorProjection::tileXToLongitude(tileX, zoomLevel), -180.0);
        const double maxLatitude = std::min(MFMercatorProjection::LATITUDE_MAX,
                                            MFMercatorProjection::tileYToLatitude(tileY, zoomLevel));
        double maxLongitude = std::min(180.0, MFMercatorProjection::tileXToLongitude(qint64(tileX) + 1, zoomLevel));
        // −180 and 180 are the same meridian. A right edge must be given as 180, or the box would
        // have no width to the east of its left edge.
        if (maxLongitude == -180.0)
            maxLongitude = 180.0;
        m_boundingBox = MFBoundingBox(minLatitude, minLongitude, maxLatitude, maxLongitude);
    }
    return m_boundingBox;
}

const MFPoint &MFTile::getOrigin() const
{
    if (!m_origin.isValid()) {
        // The pixel origin depends on the tile size as well as on the column and row, which is why
        // tiles that differ only in size are not equal.
        m_origin = MFPoint(double(MFMercatorProjection::tileToPixel(tileX, tileSize)),
                           double(MFMercatorProjection::tileToPixel(tileY, tileSize)));
    }
    return m_origin;
}

MFRectangle MFTile::getBoundaryAbsolute() const
{
    const MFPoint &origin = getOrigin();
    return MFRectangle(origin.x, origin.y, origin.x + tileSize, origin.y + tileSize);
}

MFRectangle MFTile::getBoundaryRelative() const
{
    return MFRectangle(0, 0, tileSize, tileSize);
}

MFTile MFTile::getLeft() const
{
    // At zoom 3 the tile left of column 0 is column 7. The test is <= 0, so a negative column
    // wraps to the last one too.
    const int x = tileX <= 0 ? getMaxTileNumber(zoomLevel) : tileX - 1;
    return MFTile(x, tileY, zoomLevel, tileSize);
}

MFTile MFTile::getRight() const
{
    const int x = tileX < getMaxTileNumber(zoomLevel) ? tileX + 1 : 0;
    return MFTile(x, tileY, zoomLevel, tileSize);
}

MFTile MFTile::getAbove() const
{
    // Rows wrap like columns: above row 0 lies the southernmost row, although the two do not touch
    // on the globe.
    const int y = tileY <= 0 ? getMaxTileNumber(zoomLevel) : tileY - 1;
    return MFTile(tileX, y, zoomLevel, tileSize);
}

MFTile MFTile::getBelow() const
{
    const int y = tileY < getMaxTileNumber(zoomLevel) ? tileY + 1 : 0;
    return MFTile(tileX, y, zoomLevel, tileSize);
}

MFTile MFTile::getAboveLeft() const
{
    // Row and column wrap independently, so the two steps could be taken in either order.
    return getAbove().getLeft();
}

MFTile MFTile::getAboveRight() const
{
    return getAbove().getRight();
}

MFTile MFTile::getBelowLeft() const
{
    return getBelow().getLeft();
}

MFTile MFTile::getBelowRight() const
{
    return getBelow().getRight();
}

QSet<MFTile> MFTile::getNeighbours() const
{
    QSet<MFTile> neighbours;
    // At zoom 1 left and right are the same tile, as are above and below, so the eight inserts
    // leave three tiles.
    neighbours.insert(getLeft());
    neighbours.insert(getAboveLeft());
    neighbours.insert(getAbove());
    neighbours.insert(getAboveRight());
    neighbours.insert(getRight());
    neighbours.insert(getBelowRight());
    neighbours.insert(getBelow());
    neighbours.insert(getBelowLeft());
    return neighbours;
}

MFTile MFTile::getParent() const
{
    if (zoomLevel == 0)
        return MFTile(-1, -1, -1, -1);
    // Each parent covers two by two tiles: column 5, row 3 at zoom 3 gives column 2, row 1 at zoom
    // 2. The tile size is kept.
    return MFTile(tileX / 2, tileY / 2, zoomLevel - 1, tileSize);
}

int MFTile::getShiftX(const MFTile &other) const
{
    const MFTile parent = getParent();
    if (equals(other))
        return 0;
    // Each level adds one binary digit of the offset. Column 14 at zoom 4 inside column 3 at zoom
    // 2 gives 0 + 2 × (1 + 2 × 0) = 2, matching 14 − 12. The ancestor must have the same tile
    // size, because equals() compares it; if no ancestor matches, the recursion ends at zoom 0 and
    // an in-range tile gets its whole column number.
    return parent.isValid() ? tileX % 2 + 2 * parent.getShiftX(other) : 0;
}

int MFTile::getShiftY(const MFTile &other) const
{
    const MFTile parent = getParent();
    if (equals(other))
        return 0;
    // Same recursion as getShiftX(), on the binary digits of the row.
    return parent.isValid() ? tileY % 2 + 2 * parent.getShiftY(other) : 0;
}

MFBoundingBox MFTile::getBoundingBox(const MFTile &upperLeft, const MFTile &lowerRight)
{
    return upperLeft.getBoundingBox().extendBoundingBox(lowerRight.getBoundingBox());
}

MFRectangle MFTile::getBoundaryAbsolute(const MFTile &upperLeft, const MFTile &lowerRight)
{
    const MFPoint &upperLeftOrigin = upperLeft.getOrigin();
    const MFPoint &lowerRightOrigin = lowerRight.getOrigin();
    // The origin of the last tile is its upper-left corner, so one tile size is added to reach the
    // far edges. The size comes from the upper-left tile, so both tiles must share size and zoom
    // level.
    return MFRectangle(upperLeftOrigin.x, upperLeftOrigin.y,
                       lowerRightOrigin.x + upperLeft.tileSize, lowerRightOrigin.y + upperLeft.tileSize);
}

bool MFTile::tileAreasOverlap(const MFTile &upperLeft1, const MFTile &lowerRight1,
                              const MFTile &upperLeft2, const MFTile &lowerRight2)
{
    // Absolute pixels of different zoom levels cannot be compared. Only the upper-left tiles are
    // checked, so each range must keep to one zoom level.
    if (upperLeft1.zoomLevel != upperLeft2.zoomLevel)
        return false;
    if (upperLeft1.equals(upperLeft2) && lowerRight1.equals(lowerRight2))
        return true;
    return getBoundaryAbsolute(upperLeft1, lowerRight1).intersects(getBoundaryAbsolute(upperLeft2, lowerRight2));
}

bool MFTile::equals(const MFTile &other) const
{
    return this == &other
        || (tileX == other.tileX && tileY == other.tileY && zoomLevel == other.zoomLevel
            && tileSize == other.tileSize);
}

int MFTile::hashCode() const
{
    int result = 7;
    // The map size and the caches stay out of the hash because equals() ignores them too.
    result = MFUtils::hashStep(result, tileX ^ (tileX >> 16));
    result = MFUtils::hashStep(result, tileY ^ (tileY >> 16));
    result = MFUtils::hashStep(result, zoomLevel);
    result = MFUtils::hashStep(result, tileSize);
    return result;
}

uint qHash(const MFTile &tile)
{
    return uint(tile.hashCode());
}

uint qHash(const MFTile *tile)
{
    return uint(tile->hashCode());
}
