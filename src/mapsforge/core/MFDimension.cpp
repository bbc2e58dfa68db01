/*
 * Holds a pixel size whose constructor only warns about negative values, leaving it to isValid()
 * to reject them.
 */
#include "MFDimension.h"

#include "MFUtils.h"

#include <QDebug>

MFDimension::MFDimension()
    : height(-1)
    , width(-1)
{
}

MFDimension::MFDimension(int width, int height)
    : height(height)
    , width(width)
{
    if (width < 0)
        qWarning().nospace() << "width must not be negative: " << width;
    else if (height < 0)
        qWarning().nospace() << "height must not be negative: " << height;
}

bool MFDimension::isValid() const
{
    // Zero is refused here although the constructor accepts it without a warning.
    return width > 0 && height > 0;
}

MFPoint MFDimension::getCenter() const
{
    // Converting before halving keeps the half pixel: a width of 5 gives 2.5, not 2.
    return MFPoint(float(width) * 0.5f, float(height) * 0.5f);
}

bool MFDimension::equals(const MFDimension &other) const
{
    return this == &other || (width == other.width && height == other.height);
}

int MFDimension::hashCode() const
{
    int result = 1;
    result = MFUtils::hashStep(result, width);
    result = MFUtils::hashStep(result, height);
    return result;
}

uint qHash(const MFDimension &dimension)
{
    return uint(dimension.hashCode());
}

uint qHash(const MFDimension *dimension)
{
    // Dereferences the pointer, so it must not be null.
    return uint(dimension->hashCode());
}
