#ifndef MFLINESEGMENT_H
#define MFLINESEGMENT_H

#include "MFPoint.h"
#include "MFRectangle.h"

/**
 * A pixel segment between two points, with Cohen–Sutherland clipping.
 *
 * The default segment, (−1, −1) to (−1, −1), is not valid; neither is the
 * result of a clip that rejected the segment.
 */
class MFLineSegment
{
public:
    /** Outcode bits of a point relative to a rectangle. */
    enum OutCode : int { Inside = 0, Left = 1, Right = 2, Bottom = 4, Top = 8 };

    MFLineSegment();
    MFLineSegment(const MFPoint &start, const MFPoint &end);
    /** From @p start, @p distance pixels towards @p direction. */
    MFLineSegment(const MFPoint &start, const MFPoint &direction, double distance);

    bool isValid() const;
    double length() const;

    /**
     * The point @p distance pixels along the segment, from start towards end.
     * On a vertical segment distances always run downwards (from the upper point).
     */
    MFPoint pointAlongLineSegment(double distance) const;
    /** The valid segment from @p offset to @p offset + @p length along this one. */
    MFLineSegment subSegment(double offset, double length) const;
    /** The valid segment from end to start. */
    MFLineSegment reverse() const;

    /** The part inside @p rectangle, or the invalid default segment when none is. */
    MFLineSegment clipToRectangle(const MFRectangle &rectangle) const;
    /** True when both points are inside, false when both lie beyond the same edge, else @p bias. */
    bool intersectsRectangle(const MFRectangle &rectangle, bool bias) const;

    /** Cohen–Sutherland outcode of @p point: a combination of OutCode bits. */
    static int code(const MFRectangle &rectangle, const MFPoint &point);

    /** Same object, or equal start and end points (the valid flag is not compared). */
    bool equals(const MFLineSegment &other) const;
    bool operator==(const MFLineSegment &other) const { return equals(other); }
    bool operator!=(const MFLineSegment &other) const { return !equals(other); }
    int hashCode() const;

    MFPoint start;
    MFPoint end;
    bool valid;
};

uint qHash(const MFLineSegment &segment);
uint qHash(const MFLineSegment *segment);

#endif // MFLINESEGMENT_H
