/*
 * Provides stateless helpers for checking, converting and parsing positions, for measuring
 * distances and for choosing a zoom level. Positions are in degrees and are converted to radians
 * just before trigonometry. Failures are reported through return values: an empty vector, the
 * invalid position or 0.
 */
#include "MFLatLongUtils.h"

#include "MFBoundingBox.h"
#include "MFDimension.h"
#include "MFMercatorProjection.h"

#include <QDebug>

#include <cmath>

static constexpr double CONVERSION_FACTOR = 1000000.0;
static constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;
static constexpr double TWO_PI = 6.283185307179586;
static constexpr double LN_2 = 0.6931471805599453;

bool MFLatLongUtils::validateLatitude(double latitude)
{
    return !std::isnan(latitude) && latitude >= LATITUDE_MIN && latitude <= LATITUDE_MAX;
}

bool MFLatLongUtils::validateLongitude(double longitude)
{
    return !std::isnan(longitude) && longitude >= LONGITUDE_MIN && longitude <= LONGITUDE_MAX;
}

int MFLatLongUtils::degreesToMicrodegrees(double degrees)
{
    // The cast drops the fraction, so 1.0000019 becomes 1000001. The product must fit into an int,
    // which holds up to about ±2147 degrees; the invalid −1000 still fits.
    return int(degrees * CONVERSION_FACTOR);
}

double MFLatLongUtils::microdegreesToDegrees(int microdegrees)
{
    return microdegrees / CONVERSION_FACTOR;
}

QVector<double> MFLatLongUtils::parseCoordinateString(const QString &text, int numberOfCoordinates)
{
    // Empty parts are dropped before counting, so "1,,2" holds two numbers.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() < numberOfCoordinates) {
        qWarning() << "parseCoordinateString: number of tokens is smaller than numberOfCoordinates";
        return {};
    }
    // Stops a zero or negative count before it reaches reserve().
    if (numberOfCoordinates < 1)
        return {};

    QVector<double> coordinates;
    coordinates.reserve(numberOfCoordinates);
    for (int i = 0; i < numberOfCoordinates; ++i)
        coordinates.append(parts.at(i).trimmed().toDouble());
    return coordinates;
}

MFLatLong MFLatLongUtils::fromString(const QString &text)
{
    const QVector<double> coordinates = parseCoordinateString(text, 2);
    if (coordinates.size() != 2)
        return MFLatLong();
    return MFLatLong(coordinates.at(0), coordinates.at(1));
}

// The product meters × 360 is formed in double: in 32 bits it overflows
// beyond about 5965 km.
double MFLatLongUtils::latitudeDistance(int meters)
{
    return (meters * 360.0) / (TWO_PI * EQUATORIAL_RADIUS);
}

double MFLatLongUtils::longitudeDistance(int meters, double latitude)
{
    // A degree of longitude shrinks with the cosine of the latitude: 1000 m are about 0.00898
    // degrees at the equator and 0.01797 at 60. Towards the poles the result grows without a
    // useful bound, so callers have to limit it.
    return (meters * 360.0) / (TWO_PI * EQUATORIAL_RADIUS * std::cos(latitude * DEGREES_TO_RADIANS));
}

double MFLatLongUtils::distance(const MFLatLong &a, const MFLatLong &b)
{
    return std::hypot(a.longitude - b.longitude, a.latitude - b.latitude);
}

bool MFLatLongUtils::isClosedWay(const QVector<MFLatLong> &way)
{
    return !way.isEmpty() && distance(way.first(), way.last()) < 1e-9;
}

bool MFLatLongUtils::contains(const QVector<MFLatLong> &polygon, const MFLatLong &point)
{
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested whether or
    // not the first point is repeated at the end.
    for (int i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const MFLatLong &vi = polygon.at(i);
        const MFLatLong &vj = polygon.at(j);
        // Only edges with exactly one end above the point's latitude count, which also keeps the
        // divisor from being zero. For the square from 0 to 10 and the point (5, 5), the edge at
        // longitude 10 toggles once and the edge at 0 does not, so the point is inside.
        if ((vi.latitude > point.latitude) != (vj.latitude > point.latitude)
            && point.longitude < (vj.longitude - vi.longitude) * (point.latitude - vi.latitude)
                    / (vj.latitude - vi.latitude) + vi.longitude) {
            inside = !inside;
        }
    }
    return inside;
}

double MFLatLongUtils::sphericalDistance(const MFLatLong &a, const MFLatLong &b)
{
    const double dLat = (b.latitude - a.latitude) * DEGREES_TO_RADIANS;
    const double dLon = (b.longitude - a.longitude) * DEGREES_TO_RADIANS;
    const double sinHalfLat = std::sin(dLat / 2);
    const double sinHalfLon = std::sin(dLon / 2);
    const double h = sinHalfLat * sinHalfLat
        + std::cos(a.latitude * DEGREES_TO_RADIANS) * std::cos(b.latitude * DEGREES_TO_RADIANS) * sinHalfLon * sinHalfLon;
    // From the equator to a pole h is 0.5, the half angle 45 degrees and the result about 10018754
    // m.
    return 2 * std::atan2(std::sqrt(h), std::sqrt(1 - h)) * EQUATORIAL_RADIUS;
}

double MFLatLongUtils::vincentyDistance(const MFLatLong &a, const MFLatLong &b)
{
    const double f = 1 / INVERSE_FLATTENING;
    const double L = (b.longitude - a.longitude) * DEGREES_TO_RADIANS;
    // Reduced latitudes move both points onto an auxiliary sphere, where the iteration below looks
    // for the longitude difference lambda that matches L on the ellipsoid.
    const double U1 = std::atan((1 - f) * std::tan(a.latitude * DEGREES_TO_RADIANS));
    const double U2 = std::atan((1 - f) * std::tan(b.latitude * DEGREES_TO_RADIANS));
    const double sinU1 = std::sin(U1);
    const double cosU1 = std::cos(U1);
    const double sinU2 = std::sin(U2);
    const double cosU2 = std::cos(U2);

    double lambda = L;
    double sinSigma = 0;
    double cosSigma = 0;
    double sigma = 0;
    double cosSqAlpha = 0;
    double cos2SigmaM = 0;
    int iterationsLeft = 100;
    for (;;) {
        const double sinLambda = std::sin(lambda);
        const double cosLambda = std::cos(lambda);
        const double p = cosU2 * sinLambda;
        const double q = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        sinSigma = std::sqrt(p * p + q * q);
        // Must come before the division by sinSigma below.
        if (sinSigma == 0)
            return 0; // coincident points
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cosSqAlpha = 1 - sinAlpha * sinAlpha;
        // Along the equator cosSqAlpha is 0 and the quotient would be undefined. With 0 in its
        // place, two equatorial points one degree apart come out at about 111319.49 m.
        cos2SigmaM = cosSqAlpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha : 0;
        const double C = f / 16 * cosSqAlpha * (4 + f * (4 - 3 * cosSqAlpha));
        const double previousLambda = lambda;
        lambda = L + (1 - C) * f * sinAlpha
                * (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
        // 1e-12 radians is only a few micrometres on the ground.
        if (std::abs(lambda - previousLambda) <= 1e-12)
            break;
        // Bounds the loop to 100 rounds. The caller cannot tell this 0 from that of coincident
        // points.
        if (--iterationsLeft <= 0)
            return 0; // no convergence, as for nearly antipodal points
    }

    const double a2 = EQUATORIAL_RADIUS * EQUATORIAL_RADIUS;
    const double b2 = POLAR_RADIUS * POLAR_RADIUS;
    const double uSq = cosSqAlpha * (a2 - b2) / b2;
    const double A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
    const double B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
    const double deltaSigma = B * sinSigma
        * (cos2SigmaM + B / 4
               * (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)
                  - B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
    return POLAR_RADIUS * A * (sigma - deltaSigma);
}

quint8 MFLatLongUtils::zoomForBounds(const MFDimension &dimension, const MFBoundingBox &box, int tileSize)
{
    const qint64 mapSize = MFMercatorProjection::getMapSize(0, tileSize);
    const double dx = std::abs(MFMercatorProjection::longitudeToPixelX(box.maxLongitude, mapSize)
                               - MFMercatorProjection::longitudeToPixelX(box.minLongitude, mapSize));
    const double dy = std::abs(MFMercatorProjection::latitudeToPixelY(box.maxLatitude, mapSize)
                               - MFMercatorProjection::latitudeToPixelY(box.minLatitude, mapSize));
    // The box's pixel size doubles with each level, so the fitting level is log2(available / size
    // at level 0). A box 10 pixels wide at level 0 in a width of 1024 gives 6.68, rounded down to
    // 6: 640 pixels fit, 1280 would not.
    const double zx = -std::log(dx / dimension.width) / LN_2;
    const double zy = -std::log(dy / dimension.height) / LN_2;
    // The smaller value belongs to the axis that fills up first.
    const double zoom = std::floor(std::min(zx, zy));
    // A box that is a single point has no extent, which makes the zoom infinite and the result 0.
    if (!std::isfinite(zoom) || zoom < 0)
        return 0;
    if (zoom > 255)
        return 255;
    return quint8(zoom);
}
