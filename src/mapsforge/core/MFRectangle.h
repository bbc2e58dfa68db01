#ifndef MFRECTANGLE_H
#define MFRECTANGLE_H

#include "MFPoint.h"

/**
 * An axis-aligned pixel rectangle, y growing downwards: top is the smaller y.
 *
 * Used for tile boundaries, label boundaries and clipping. The default
 * rectangle has all edges at −1 and is not valid.
 */
class MFRectangle
{
public:
    MFRectangle();
    /** Stores the edges as given; warns when left > right, else when top > bottom. */
    MFRectangle(double left, double top, double right, double bottom);

    /** right > left and bottom > top (an empty rectangle is not valid). */
    bool isValid() const;

    /** Whether @p point lies inside or on the edges. */
    bool contains(const MFPoint &point) const;
    /** Whether the rectangles overlap; touching rectangles intersect. */
    bool intersects(const MFRectangle &other) const;
    /** Whether the circle of @p radius around (@p x, @p y) overlaps the rectangle. */
    bool intersectsCircle(double x, double y, double radius) const;

    /** The rectangle grown by @p margin on every side. */
    MFRectangle envelope(double margin) const;
    /** The rectangle grown by the given amount on each side. */
    MFRectangle enlarge(double dLeft, double dTop, double dRight, double dBottom) const;
    /** The rectangle moved by @p p; the same rectangle when @p p is exactly (0, 0). */
    MFRectangle shift(const MFPoint &p) const;

    MFPoint getCenter() const;
    double getCenterX() const;
    double getCenterY() const;
    double getWidth() const;
    double getHeight() const;

    /** Same object, or all edges equal bit for bit. */
    bool equals(const MFRectangle &other) const;
    bool operator==(const MFRectangle &other) const { return equals(other); }
    bool operator!=(const MFRectangle &other) const { return !equals(other); }
    int hashCode() const;

    double bottom;
    double left;
    double right;
    double top;
};

uint qHash(const MFRectangle &rectangle);
uint qHash(const MFRectangle *rectangle);

#endif // MFRECTANGLE_H
