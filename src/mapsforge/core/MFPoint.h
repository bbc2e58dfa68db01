#ifndef MFPOINT_H
#define MFPOINT_H

#include <QtGlobal>

/**
 * A pixel position, y growing downwards.
 *
 * The default point is (NaN, NaN) and not valid; caches use it to mean
 * "not computed yet".
 */
class MFPoint
{
public:
    /** The invalid point (NaN, NaN). */
    MFPoint();
    MFPoint(double x, double y);

    /** Neither coordinate is NaN. */
    bool isValid() const;

    /** Euclidean distance to @p other in pixels. */
    double distance(const MFPoint &other) const;
    /** This point moved by (@p dx, @p dy); the same point when both are exactly 0. */
    MFPoint offset(double dx, double dy) const;

    /** Orders by x, then by y: 1, −1 or 0. */
    int compareTo(const MFPoint &other) const;
    /** x smaller, or x not greater and y smaller. */
    bool operator<(const MFPoint &other) const;

    /** Same object, or both coordinates equal bit for bit (so 0.0 and −0.0 differ). */
    bool equals(const MFPoint &other) const;
    bool operator==(const MFPoint &other) const { return equals(other); }
    bool operator!=(const MFPoint &other) const { return !equals(other); }
    int hashCode() const;

    double x;
    double y;
};

uint qHash(const MFPoint &point);
uint qHash(const MFPoint *point);

#endif // MFPOINT_H
