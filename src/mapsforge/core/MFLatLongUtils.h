#ifndef MFLATLONGUTILS_H
#define MFLATLONGUTILS_H

#include "MFLatLong.h"

#include <QString>
#include <QVector>

class MFBoundingBox;
class MFDimension;

/** Validation, unit conversion, parsing and distances for WGS 84 positions. */
class MFLatLongUtils
{
public:
    MFLatLongUtils() = default;

    /** Semi-major axis of the WGS 84 ellipsoid in metres. */
    static constexpr double EQUATORIAL_RADIUS = 6378137.0;
    /** Semi-minor axis of the WGS 84 ellipsoid in metres. */
    static constexpr double POLAR_RADIUS = 6356752.3142;
    static constexpr double INVERSE_FLATTENING = 298.257223563;
    static constexpr double LATITUDE_MIN = -90.0;
    static constexpr double LATITUDE_MAX = 90.0;
    static constexpr double LONGITUDE_MIN = -180.0;
    static constexpr double LONGITUDE_MAX = 180.0;

    /** False for NaN, otherwise whether −90 ≤ @p latitude ≤ 90. Never logs. */
    static bool validateLatitude(double latitude);
    /** False for NaN, otherwise whether −180 ≤ @p longitude ≤ 180. Never logs. */
    static bool validateLongitude(double longitude);

    /** Degrees to microdegrees, truncated toward zero. */
    static int degreesToMicrodegrees(double degrees);
    static double microdegreesToDegrees(int microdegrees);

    /**
     * The first @p numberOfCoordinates comma-separated numbers of @p text
     * (a part that is no number reads as 0). Warns and gives an empty vector
     * when there are fewer parts.
     */
    static QVector<double> parseCoordinateString(const QString &text, int numberOfCoordinates);
    /** "latitude,longitude"; the invalid position when the text holds fewer than two numbers. */
    static MFLatLong fromString(const QString &text);

    /** Degrees of latitude spanning @p meters. */
    static double latitudeDistance(int meters);
    /** Degrees of longitude spanning @p meters at @p latitude. */
    static double longitudeDistance(int meters, double latitude);

    /** Planar distance in degrees. */
    static double distance(const MFLatLong &a, const MFLatLong &b);
    /** Whether the first and last points of @p way coincide (closer than 1e-9 degrees); false when empty. */
    static bool isClosedWay(const QVector<MFLatLong> &way);
    /** Even-odd point-in-polygon test; false for an empty polygon. */
    static bool contains(const QVector<MFLatLong> &polygon, const MFLatLong &point);

    /** Haversine distance in metres on a sphere of EQUATORIAL_RADIUS. */
    static double sphericalDistance(const MFLatLong &a, const MFLatLong &b);
    /** Vincenty's inverse distance in metres on the WGS 84 ellipsoid; 0 when it does not converge. */
    static double vincentyDistance(const MFLatLong &a, const MFLatLong &b);

    /** The largest zoom level, 0 to 255, at which @p box fits into @p dimension. */
    static quint8 zoomForBounds(const MFDimension &dimension, const MFBoundingBox &box, int tileSize);
};

#endif // MFLATLONGUTILS_H
