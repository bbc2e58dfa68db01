#ifndef MFBOUNDINGBOX_H
#define MFBOUNDINGBOX_H

#include "MFLatLong.h"
#include "MFRectangle.h"

#include <QList>
#include <QString>
#include <QVector>

class MFTile;

/**
 * A latitude/longitude rectangle in degrees.
 *
 * Constructors take the edges as (minLatitude, minLongitude, maxLatitude,
 * maxLongitude); they warn about reversed ranges but keep the values. Boxes
 * crossing the antimeridian are not modelled. The default box (all −1000)
 * is not valid.
 */
class MFBoundingBox
{
public:
    MFBoundingBox();
    MFBoundingBox(double minLatitude, double minLongitude, double maxLatitude, double maxLongitude);
    /** Reads "minLat,minLon,maxLat,maxLon"; keeps the invalid default box when fewer numbers are given. */
    explicit MFBoundingBox(const QString &text);
    /** The smallest box holding every point of @p latLongs. */
    explicit MFBoundingBox(const QList<MFLatLong> &latLongs);

    /** Sets the four edges, warning when minLatitude > maxLatitude, else when maxLongitude < minLongitude. */
    void init(double minLatitude, double minLongitude, double maxLatitude, double maxLongitude);

    /** All edges lie within the WGS 84 ranges; min ≤ max is not checked. */
    bool isValid() const;

    /** Whether the position lies inside or on the edges. */
    bool contains(double latitude, double longitude) const;
    bool contains(const MFLatLong &latLong) const;
    /** Whether the boxes overlap; touching boxes intersect. */
    bool intersects(const MFBoundingBox &other) const;
    /** Whether any ring of @p area has a point in the box, or the box of all points intersects it. */
    bool intersectsArea(const QVector<QVector<MFLatLong>> &area) const;

    /** The box covering this one and @p other; not clamped. */
    MFBoundingBox extendBoundingBox(const MFBoundingBox &other) const;
    /** The box grown to hold the position, clamped to the Web-Mercator world. */
    MFBoundingBox extendCoordinates(double latitude, double longitude) const;
    MFBoundingBox extendCoordinates(const MFLatLong &latLong) const;
    /** The box grown by the given degrees on each side, clamped to the Web-Mercator world. */
    MFBoundingBox extendDegrees(double verticalExpansion, double horizontalExpansion) const;
    /** The box grown by @p meters on each side, clamped to the Web-Mercator world. */
    MFBoundingBox extendMeters(int meters) const;

    MFLatLong getCenterPoint() const;
    double getLatitudeSpan() const;
    double getLongitudeSpan() const;

    /** The box in pixels relative to the upper-left corner of @p tile. */
    MFRectangle getPositionRelativeToTile(const MFTile &tile) const;

    /** Same object, or all edges equal bit for bit. */
    bool equals(const MFBoundingBox &other) const;
    bool operator==(const MFBoundingBox &other) const { return equals(other); }
    bool operator!=(const MFBoundingBox &other) const { return !equals(other); }
    int hashCode() const;

    /** "max lat,lon: (maxLat,maxLon), min lat,long: (minLat,minLon)". */
    QString toString() const;

    double maxLatitude;
    double maxLongitude;
    double minLatitude;
    double minLongitude;

private:
    /** Grown by the given degrees on each side, clamped to the Web-Mercator world. */
    MFBoundingBox grownBy(double verticalExpansion, double horizontalExpansion) const;
};

uint qHash(const MFBoundingBox &box);
uint qHash(const MFBoundingBox *box);

#endif // MFBOUNDINGBOX_H
