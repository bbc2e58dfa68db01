#ifndef MFLATLONG_H
#define MFLATLONG_H

#include <QRegularExpression>
#include <QString>

/**
 * A WGS 84 position in degrees, north and east positive.
 *
 * Values are stored as given, without range checks; the default position
 * (−1000, −1000) is not valid. Ask isValid() where valid data is needed.
 */
class MFLatLong
{
public:
    /** Matches a WKT point such as "POINT (13.4 52.5)"; the captures are x (longitude) and y (latitude). */
    static const QRegularExpression WKT_POINT_PATTERN;

    /** The invalid position (−1000, −1000). */
    MFLatLong();
    MFLatLong(double latitude, double longitude);
    /** Reads the first WKT point in @p wellKnownText; the invalid position when there is none. */
    explicit MFLatLong(const QString &wellKnownText);

    /** Both coordinates lie within the WGS 84 ranges (limits included). */
    bool isValid() const;

    double getLatitude() const { return latitude; }
    double getLongitude() const { return longitude; }
    /** Latitude in microdegrees, truncated toward zero. */
    int getLatitudeE6() const;
    /** Longitude in microdegrees, truncated toward zero. */
    int getLongitudeE6() const;

    /** The position of the given microdegree values. */
    static MFLatLong fromMicroDegrees(int latitudeE6, int longitudeE6);
    /**
     * Reads "latitude<sep>longitude" with exactly one of ",", ";", ":" or a blank
     * between the numbers; warns and gives the invalid position otherwise.
     */
    static MFLatLong fromString(const QString &text);

    /** Planar distance in degrees. */
    double distance(const MFLatLong &other) const;
    /** Great-circle distance in metres on a sphere of the equatorial radius. */
    double sphericalDistance(const MFLatLong &other) const;
    /** Distance in metres on the WGS 84 ellipsoid (Vincenty). */
    double vincentyDistance(const MFLatLong &other) const;

    /**
     * 1 when either coordinate is greater than the other's, else −1 when either
     * is smaller, else 0.
     *
     * This is not an order: two positions that are each greater in one
     * coordinate compare as 1 both ways. Never sort with it or with operator<.
     */
    int compareTo(const MFLatLong &other) const;
    /** compareTo() < 0; not a strict weak order, so unfit for sorting or ordered containers. */
    bool operator<(const MFLatLong &other) const;

    /** Same object, or equal coordinates by ordinary comparison (NaN equals nothing). */
    bool equals(const MFLatLong &other) const;
    bool operator==(const MFLatLong &other) const { return equals(other); }
    bool operator!=(const MFLatLong &other) const { return !equals(other); }
    int hashCode() const;

    /** "(latitude,longitude)". */
    QString toString() const;

    double latitude;
    double longitude;
};

uint qHash(const MFLatLong &latLong);
uint qHash(const MFLatLong *latLong);

#endif // MFLATLONG_H
