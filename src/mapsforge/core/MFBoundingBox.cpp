/*
 * Models a latitude/longitude rectangle by its four edges in degrees and derives containment,
 * overlap, growth, pixel position and hashes from them. Constructors that take values hand them to
 * init(), which may warn but stores them regardless, so isValid() has to be asked separately.
 * Growing methods leave their object unchanged and return a new box, clamped except when two boxes
 * are merged or nothing has to grow.
 */
#include "MFBoundingBox.h"

#include "MFLatLongUtils.h"
#include "MFMercatorProjection.h"
#include "MFTile.h"
#include "MFUtils.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

// Lies outside both ±90 and ±180, so isValid() rejects a default box without a separate flag.
static constexpr double INVALID_DEGREES = -1000.0;

MFBoundingBox::MFBoundingBox()
    : maxLatitude(INVALID_DEGREES)
    , maxLongitude(INVALID_DEGREES)
    , minLatitude(INVALID_DEGREES)
    , minLongitude(INVALID_DEGREES)
{
}

MFBoundingBox::MFBoundingBox(double minLatitude, double minLongitude, double maxLatitude, double maxLongitude)
{
    init(minLatitude, minLongitude, maxLatitude, maxLongitude);
}

MFBoundingBox::MFBoundingBox(const QString &text)
    : MFBoundingBox()
{
    const QVector<double> edges = MFLatLongUtils::parseCoordinateString(text, 4);
    // The parser gives four numbers or an empty list; in the latter case init() is skipped and the
    // edges stay at −1000.
    if (edges.size() == 4)
        init(edges.at(0), edges.at(1), edges.at(2), edges.at(3));
}

MFBoundingBox::MFBoundingBox(const QList<MFLatLong> &latLongs)
{
    // Each extreme starts at the opposite end so that the first point replaces it. An empty list
    // keeps these starting values: init() then warns about the latitudes and isValid() is false.
    double minLat = std::numeric_limits<double>::max();
    double minLon = std::numeric_limits<double>::max();
    // lowest() is the most negative double; min() is the smallest positive one and would win over
    // southern or western coordinates such as −33.9.
    double maxLat = std::numeric_limits<double>::lowest();
    double maxLon = std::numeric_limits<double>::lowest();
    for (const MFLatLong &latLong : latLongs) {
        minLat = std::min(minLat, latLong.latitude);
        minLon = std::min(minLon, latLong.longitude);
        maxLat = std::max(maxLat, latLong.latitude);
        maxLon = std::max(maxLon, latLong.longitude);
    }
    init(minLat, minLon, maxLat, maxLon);
}

void MFBoundingBox::init(double minLatitude, double minLongitude, double maxLatitude, double maxLongitude)
{
    if (minLatitude > maxLatitude)
        qWarning().nospace() << "invalid latitude range: " << minLatitude << " " << maxLatitude;
    else if (maxLongitude < minLongitude)
        qWarning().nospace() << "invalid longitude range: " << minLongitude << " " << maxLongitude;

    this->maxLatitude = maxLatitude;
    this->maxLongitude = maxLongitude;
    this->minLatitude = minLatitude;
    this->minLongitude = minLongitude;
}

bool MFBoundingBox::isValid() const
{
    return MFLatLongUtils::validateLatitude(minLatitude) && MFLatLongUtils::validateLatitude(maxLatitude)
        && MFLatLongUtils::validateLongitude(minLongitude) && MFLatLongUtils::validateLongitude(maxLongitude);
}

bool MFBoundingBox::contains(double latitude, double longitude) const
{
    return minLatitude <= latitude && maxLatitude >= latitude
        && minLongitude <= longitude && maxLongitude >= longitude;
}

bool MFBoundingBox::contains(const MFLatLong &latLong) const
{
    return contains(latLong.latitude, latLong.longitude);
}

bool MFBoundingBox::intersects(const MFBoundingBox &other) const
{
    if (this == &other)
        return true;
    // Two ranges overlap when each ends no earlier than the other starts. Longitudes 10 to 20 and
    // 20 to 30 count as meeting, because 20 ≥ 20 and 30 ≥ 10.
    return maxLatitude >= other.minLatitude && maxLongitude >= other.minLongitude
        && other.maxLatitude >= minLatitude && other.maxLongitude >= minLongitude;
}

bool MFBoundingBox::intersectsArea(const QVector<QVector<MFLatLong>> &area) const
{
    // The extremes below are seeded from the first point of the first ring, so that point must
    // exist.
    if (area.isEmpty() || area.first().isEmpty())
        return false;

    for (const QVector<MFLatLong> &ring : area) {
        for (const MFLatLong &latLong : ring) {
            if (contains(latLong))
                return true;
        }
    }

    const MFLatLong &first = area.first().first();
    double minLat = first.latitude;
    double minLon = first.longitude;
    double maxLat = first.latitude;
    double maxLon = first.longitude;
    for (const QVector<MFLatLong> &ring : area) {
        for (const MFLatLong &latLong : ring) {
            minLat = std::min(minLat, latLong.latitude);
            minLon = std::min(minLon, latLong.longitude);
            maxLat = std::max(maxLat, latLong.latitude);
            maxLon = std::max(maxLon, latLong.longitude);
        }
    }
    // Catches an area that surrounds the box without having a point in it. Only the area's
    // bounding box is compared, so the result can also be true for an L-shaped ring with this box
    // in its notch.
    return intersects(MFBoundingBox(minLat, minLon, maxLat, maxLon));
}

MFBoundingBox MFBoundingBox::extendBoundingBox(const MFBoundingBox &other) const
{
    return MFBoundingBox(std::min(minLatitude, other.minLatitude), std::min(minLongitude, other.minLongitude),
                         std::max(maxLatitude, other.maxLatitude), std::max(maxLongitude, other.maxLongitude));
}

MFBoundingBox MFBoundingBox::extendCoordinates(double latitude, double longitude) const
{
    if (contains(latitude, longitude))
        return *this;

    // Clamping comes last, so the result need not hold the position: latitude 89 lies beyond the
    // Web-Mercator limit of about 85.05, and the box ends at that limit.
    return MFBoundingBox(std::max(std::min(minLatitude, latitude), MFMercatorProjection::LATITUDE_MIN),
                         std::max(std::min(minLongitude, longitude), MFLatLongUtils::LONGITUDE_MIN),
                         std::min(std::max(maxLatitude, latitude), MFMercatorProjection::LATITUDE_MAX),
                         std::min(std::max(maxLongitude, longitude), MFLatLongUtils::LONGITUDE_MAX));
}

MFBoundingBox MFBoundingBox::extendCoordinates(const MFLatLong &latLong) const
{
    return extendCoordinates(latLong.latitude, latLong.longitude);
}

MFBoundingBox MFBoundingBox::extendDegrees(double verticalExpansion, double horizontalExpansion) const
{
    if (verticalExpansion == 0 && horizontalExpansion == 0)
        return *this;
    if (verticalExpansion < 0 || horizontalExpansion < 0)
        qWarning() << "BoundingBox extend operation does not accept negative values";
    // The warning above does not end the call: a negative amount is still applied and moves the
    // edges inwards.
    return grownBy(verticalExpansion, horizontalExpansion);
}

MFBoundingBox MFBoundingBox::extendMeters(int meters) const
{
    if (meters == 0)
        return *this;
    if (meters < 0)
        qWarning() << "BoundingBox extend operation does not accept negative values";

    // Widen by the degrees of longitude at the edge farthest from the equator,
    // where a degree of longitude is shortest.
    const double verticalExpansion = MFLatLongUtils::latitudeDistance(meters);
    // For latitudes 10 to 60 and 1000 m, the cosine is taken at 60 (0.5), giving about 0.01797
    // degrees sideways against 0.00898 vertically. Near a pole the cosine approaches zero and the
    // amount becomes huge; the clamp in grownBy() then limits the box to ±180.
    const double horizontalExpansion = MFLatLongUtils::longitudeDistance(
        meters, std::max(std::abs(minLatitude), std::abs(maxLatitude)));
    return grownBy(verticalExpansion, horizontalExpansion);
}

MFBoundingBox MFBoundingBox::grownBy(double verticalExpansion, double horizontalExpansion) const
{
    // Each edge is clamped only on its outward side: a minimum longitude of −179.5 grown by 1
    // stops at −180 and does not wrap to 179.5.
    return MFBoundingBox(std::max(minLatitude - verticalExpansion, MFMercatorProjection::LATITUDE_MIN),
                         std::max(minLongitude - horizontalExpansion, MFLatLongUtils::LONGITUDE_MIN),
                         std::min(maxLatitude + verticalExpansion, MFMercatorProjection::LATITUDE_MAX),
                         std::min(maxLongitude + horizontalExpansion, MFLatLongUtils::LONGITUDE_MAX));
}

MFLatLong MFBoundingBox::getCenterPoint() const
{
    // Halves the span in degrees, not in projected pixels: latitudes 0 to 60 give 30, whereas the
    // middle on a Mercator map lies near 35.3.
    return MFLatLong(minLatitude + (maxLatitude - minLatitude) * 0.5,
                     minLongitude + (maxLongitude - minLongitude) * 0.5);
}

double MFBoundingBox::getLatitudeSpan() const
{
    return maxLatitude - minLatitude;
}

double MFBoundingBox::getLongitudeSpan() const
{
    return maxLongitude - minLongitude;
}

MFRectangle MFBoundingBox::getPositionRelativeToTile(const MFTile &tile) const
{
    // Pixel rows count downwards from the north, so the upper-left corner pairs the maximum
    // latitude with the minimum longitude.
    const MFPoint upperLeft = MFMercatorProjection::getPixelRelativeToTile(MFLatLong(maxLatitude, minLongitude), tile);
    const MFPoint lowerRight = MFMercatorProjection::getPixelRelativeToTile(MFLatLong(minLatitude, maxLongitude), tile);
    return MFRectangle(upperLeft.x, upperLeft.y, lowerRight.x, lowerRight.y);
}

bool MFBoundingBox::equals(const MFBoundingBox &other) const
{
    // Comparing bits tells 0.0 from −0.0, which == would treat as equal.
    return this == &other
        || (MFUtils::doubleToLongBits(maxLatitude) == MFUtils::doubleToLongBits(other.maxLatitude)
            && MFUtils::doubleToLongBits(maxLongitude) == MFUtils::doubleToLongBits(other.maxLongitude)
            && MFUtils::doubleToLongBits(minLatitude) == MFUtils::doubleToLongBits(other.minLatitude)
            && MFUtils::doubleToLongBits(minLongitude) == MFUtils::doubleToLongBits(other.minLongitude));
}

int MFBoundingBox::hashCode() const
{
    int result = 1;
    result = MFUtils::hashStep(result, MFUtils::hashDouble(maxLatitude));
    result = MFUtils::hashStep(result, MFUtils::hashDouble(maxLongitude));
    result = MFUtils::hashStep(result, MFUtils::hashDouble(minLatitude));
    result = MFUtils::hashStep(result, MFUtils::hashDouble(minLongitude));
    return result;
}

QString MFBoundingBox::toString() const
{
    return QStringLiteral("max lat,lon: (%1,%2), min lat,long: (%3,%4)")
        .arg(maxLatitude)
        .arg(maxLongitude)
        .arg(minLatitude)
        .arg(minLongitude);
}

uint qHash(const MFBoundingBox &box)
{
    return uint(box.hashCode());
}

uint qHash(const MFBoundingBox *box)
{
    // Hashes the box pointed to, so the pointer must not be null and the box must not change while
    // it is a key. QHash still compares pointer keys by address, so equal boxes at two addresses
    // remain two keys.
    return uint(box->hashCode());
}
