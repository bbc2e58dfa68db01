/*
 * Holds a pixel position and defines its distance, order, equality and hash. The order compares
 * numeric values while equality compares bits, so compareTo can return 0 for points that are not
 * equal, such as those differing only in 0.0 and -0.0.
 */
#include "MFPoint.h"

#include "MFUtils.h"

#include <cmath>
#include <limits>

MFPoint::MFPoint()
    : x(std::numeric_limits<double>::quiet_NaN())
    , y(std::numeric_limits<double>::quiet_NaN())
{
}

MFPoint::MFPoint(double x, double y)
    : x(x)
    , y(y)
{
}

bool MFPoint::isValid() const
{
    return !std::isnan(x) && !std::isnan(y);
}

double MFPoint::distance(const MFPoint &other) const
{
    return std::hypot(x - other.x, y - other.y);
}

MFPoint MFPoint::offset(double dx, double dy) const
{
    if (dx == 0.0 && dy == 0.0)
        return *this;
    return MFPoint(x + dx, y + dy);
}

int MFPoint::compareTo(const MFPoint &other) const
{
    if (x > other.x)
        return 1;
    if (x < other.x)
        return -1;
    if (y > other.y)
        return 1;
    if (y < other.y)
        return -1;
    // A NaN coordinate fails both of its comparisons and so counts as a tie.
    return 0;
}

bool MFPoint::operator<(const MFPoint &other) const
{
    // Negating the greater-than test, rather than using ==, keeps this in step with compareTo
    // returning -1, even for NaN.
    return x < other.x || (!(x > other.x) && y < other.y);
}

bool MFPoint::equals(const MFPoint &other) const
{
    return this == &other
        || (MFUtils::doubleToLongBits(x) == MFUtils::doubleToLongBits(other.x)
            && MFUtils::doubleToLongBits(y) == MFUtils::doubleToLongBits(other.y));
}

int MFPoint::hashCode() const
{
    int result = 1;
    result = MFUtils::hashStep(result, MFUtils::hashDouble(x));
    result = MFUtils::hashStep(result, MFUtils::hashDouble(y));
    return result;
}

uint qHash(const MFPoint &point)
{
    return uint(point.hashCode());
}

uint qHash(const MFPoint *point)
{
    // Reads through the pointer, which must not be null.
    return uint(point->hashCode());
}
