/*
 * Holds four edges and answers containment, overlap and resizing questions about them. Resizing
 * and moving build new rectangles through the four-edge constructor, so its order warnings also
 * cover their results. The tests use the edges as stored and do not consult isValid first.
 */
#include "MFRectangle.h"

#include "MFUtils.h"

#include <QDebug>

#include <cmath>

MFRectangle::MFRectangle()
    : bottom(-1.0)
    , left(-1.0)
    , right(-1.0)
    , top(-1.0)
{
}

MFRectangle::MFRectangle(double left, double top, double right, double bottom)
    : bottom(bottom)
    , left(left)
    , right(right)
    , top(top)
{
    if (left > right)
        qWarning().nospace() << "left: " << left << ", right: " << right;
    else if (top > bottom)
        qWarning().nospace() << "top: " << top << ", bottom: " << bottom;
}

bool MFRectangle::isValid() const
{
    return right > left && bottom > top;
}

bool MFRectangle::contains(const MFPoint &point) const
{
    // A NaN coordinate fails its comparisons, so such a point is never contained.
    return left <= point.x && right >= point.x && top <= point.y && bottom >= point.y;
}

bool MFRectangle::intersects(const MFRectangle &other) const
{
    if (this == &other)
        return true;
    return other.right >= left && right >= other.left && other.bottom >= top && bottom >= other.top;
}

bool MFRectangle::intersectsCircle(double x, double y, double radius) const
{
    const double halfWidth = getWidth() / 2;
    const double halfHeight = getHeight() / 2;
    // By symmetry, the absolute distances from the centre reduce the test to a single quadrant.
    const double dx = std::abs(x - getCenterX());
    const double dy = std::abs(y - getCenterY());

    if (dx > halfWidth + radius || dy > halfHeight + radius)
        return false;
    // The centre lies level with the rectangle on one axis, and the check above already limited
    // the gap on the other.
    if (dx <= halfWidth || dy <= halfHeight)
        return true;

    // Only a corner can be nearest now. With edges 0 to 10 and a circle of radius 5 around (13,
    // 14), the distances 8 and 9 leave 3 and 4, and 9 + 16 <= 25 counts as an overlap.
    const double cornerX = dx - halfWidth;
    const double cornerY = dy - halfHeight;
    return cornerX * cornerX + cornerY * cornerY <= radius * radius;
}

MFRectangle MFRectangle::envelope(double margin) const
{
    // A negative margin shrinks the rectangle. With width 10 and margin -6 the left edge passes
    // the right one, which the constructor logs but still stores.
    return MFRectangle(left - margin, top - margin, right + margin, bottom + margin);
}

MFRectangle MFRectangle::enlarge(double dLeft, double dTop, double dRight, double dBottom) const
{
    return MFRectangle(left - dLeft, top - dTop, right + dRight, bottom + dBottom);
}

MFRectangle MFRectangle::shift(const MFPoint &p) const
{
    if (p.x == 0.0 && p.y == 0.0)
        return *this;
    return MFRectangle(left + p.x, top + p.y, right + p.x, bottom + p.y);
}

MFPoint MFRectangle::getCenter() const
{
    return MFPoint(getCenterX(), getCenterY());
}

double MFRectangle::getCenterX() const
{
    return (left + right) * 0.5;
}

double MFRectangle::getCenterY() const
{
    return (top + bottom) * 0.5;
}

double MFRectangle::getWidth() const
{
    return right - left;
}

double MFRectangle::getHeight() const
{
    return bottom - top;
}

bool MFRectangle::equals(const MFRectangle &other) const
{
    // The identity test only saves work here, since the same object also has the same bits.
    return this == &other
        || (MFUtils::doubleToLongBits(left) == MFUtils::doubleToLongBits(other.left)
            && MFUtils::doubleToLongBits(top) == MFUtils::doubleToLongBits(other.top)
            && MFUtils::doubleToLongBits(right) == MFUtils::doubleToLongBits(other.right)
            && MFUtils::doubleToLongBits(bottom) == MFUtils::doubleToLongBits(other.bottom));
}

int MFRectangle::hashCode() const
{
    // Covers the same four edges as equals; an edge added to one must be added to the other.
    int result = 1;
    result = MFUtils::hashStep(result, MFUtils::hashDouble(left));
    result = MFUtils::hashStep(result, MFUtils::hashDouble(top));
    result = MFUtils::hashStep(result, MFUtils::hashDouble(right));
    result = MFUtils::hashStep(result, MFUtils::hashDouble(bottom));
    return result;
}

uint qHash(const MFRectangle &rectangle)
{
    return uint(rectangle.hashCode());
}

uint qHash(const MFRectangle *rectangle)
{
    // Hashes the rectangle's edges rather than its address, so null is not allowed.
    return uint(rectangle->hashCode());
}
