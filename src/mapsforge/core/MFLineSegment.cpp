/*
 * Computes points, sub-segments and clipped parts of a segment held as two end points and a
 * validity flag. The distance-based constructor and subSegment both rely on pointAlongLineSegment,
 * while clipToRectangle and intersectsRectangle both classify end points with code. Operations
 * return new segments and leave this one unchanged; a rejected clip is reported through the
 * invalid default segment, so callers check isValid before using the result.
 */
#include "MFLineSegment.h"

#include "MFUtils.h"

#include <cmath>

MFLineSegment::MFLineSegment()
    : start(-1.0, -1.0)
    , end(-1.0, -1.0)
    , valid(false)
{
}

MFLineSegment::MFLineSegment(const MFPoint &start, const MFPoint &end)
    : start(start)
    , end(end)
    , valid(true)
{
}

// A temporary segment from start to direction supplies the line, and its point at distance becomes
// the end. The direction point itself is not kept.
MFLineSegment::MFLineSegment(const MFPoint &start, const MFPoint &direction, double distance)
    : start(start)
    , end(MFLineSegment(start, direction).pointAlongLineSegment(distance))
    , valid(true)
{
}

bool MFLineSegment::isValid() const
{
    return valid;
}

double MFLineSegment::length() const
{
    return start.distance(end);
}

MFPoint MFLineSegment::pointAlongLineSegment(double distance) const
{
    if (start.x != end.x) {
        const double slope = (end.y - start.y) / (end.x - start.x);
        // Since dy = slope * dx, distance² = dx² * (1 + slope²). From (0, 0) to (3, 4) with
        // distance 10, the slope is 4/3 and dx = sqrt(100 / (25/9)) = 6, giving (6, 8). Nothing
        // limits the distance to the segment's length.
        double dx = std::sqrt(distance * distance / (1 + slope * slope));
        if (start.x > end.x)
            dx = -dx;
        return MFPoint(start.x + dx, start.y + slope * dx);
    }
    if (start.y > end.y)
        return MFPoint(end.x, end.y + distance);
    return MFPoint(start.x, start.y + distance);
}

MFLineSegment MFLineSegment::subSegment(double offset, double length) const
{
    return MFLineSegment(pointAlongLineSegment(offset), pointAlongLineSegment(offset + length));
}

MFLineSegment MFLineSegment::reverse() const
{
    return MFLineSegment(end, start);
}

MFLineSegment MFLineSegment::clipToRectangle(const MFRectangle &rectangle) const
{
    double x0 = start.x;
    double y0 = start.y;
    double x1 = end.x;
    double y1 = end.y;
    int code0 = code(rectangle, start);
    int code1 = code(rectangle, end);

    // Each pass moves one outside end point onto one edge and recomputes its code, until both are
    // inside or both lie beyond the same edge. With edges 0 to 10, (-5, 5) to (15, 5) becomes (0,
    // 5) to (15, 5), then (0, 5) to (10, 5).
    for (;;) {
        if ((code0 | code1) == Inside)
            return MFLineSegment(MFPoint(x0, y0), MFPoint(x1, y1));
        if ((code0 & code1) != Inside)
            return MFLineSegment();

        const int outside = code0 != Inside ? code0 : code1;
        double x;
        double y;
        if (outside & Top) {
            // The divisor cannot be 0: the other end point does not share the Top bit, or the
            // segment would have been rejected above, so y0 and y1 differ. The same reasoning
            // covers the other three edges.
            x = x0 + (x1 - x0) * (rectangle.top - y0) / (y1 - y0);
            y = rectangle.top;
        } else if (outside & Bottom) {
            x = x0 + (x1 - x0) * (rectangle.bottom - y0) / (y1 - y0);
            y = rectangle.bottom;
        } else if (outside & Right) {
            y = y0 + (y1 - y0) * (rectangle.right - x0) / (x1 - x0);
            x = rectangle.right;
        } else {
            y = y0 + (y1 - y0) * (rectangle.left - x0) / (x1 - x0);
            x = rectangle.left;
        }

        // Two equal non-zero codes were rejected above, so this comparison identifies the end
        // point that was moved.
        if (outside == code0) {
            x0 = x;
            y0 = y;
            code0 = code(rectangle, MFPoint(x0, y0));
        } else {
            x1 = x;
            y1 = y;
            code1 = code(rectangle, MFPoint(x1, y1));
        }
    }
}

bool MFLineSegment::intersectsRectangle(const MFRectangle &rectangle, bool bias) const
{
    const int code0 = code(rectangle, start);
    const int code1 = code(rectangle, end);
    if ((code0 | code1) == Inside)
        return true;
    if ((code0 & code1) != Inside)
        return false;
    // The codes alone cannot tell whether the segment crosses the rectangle or passes a corner, so
    // the caller's choice decides.
    return bias;
}

int MFLineSegment::code(const MFRectangle &rectangle, const MFPoint &point)
{
    // The comparisons are strict, so a point on an edge gets no bit for it, which lets a clipped
    // point count as inside. With edges 0 to 10, (-5, 20) gives Left | Bottom = 5.
    int result = Inside;
    if (point.x < rectangle.left)
        result |= Left;
    else if (point.x > rectangle.right)
        result |= Right;
    if (point.y > rectangle.bottom)
        result |= Bottom;
    else if (point.y < rectangle.top)
        result |= Top;
    return result;
}

bool MFLineSegment::equals(const MFLineSegment &other) const
{
    return this == &other || (start.equals(other.start) && end.equals(other.end));
}

int MFLineSegment::hashCode() const
{
    // The valid flag is left out here as in equals, so that equal segments hash alike.
    int result = 1;
    result = MFUtils::hashStep(result, start.hashCode());
    result = MFUtils::hashStep(result, end.hashCode());
    return result;
}

uint qHash(const MFLineSegment &segment)
{
    return uint(segment.hashCode());
}

uint qHash(const MFLineSegment *segment)
{
    // Hashes the segment pointed to, not the address, so the pointer must not be null.
    return uint(segment->hashCode());
}
