#ifndef MFDIMENSION_H
#define MFDIMENSION_H

#include "MFPoint.h"

/** An integer width and height in pixels; the default (−1, −1) is not valid. */
class MFDimension
{
public:
    MFDimension();
    /** Stores the values as given; warns when width < 0, else when height < 0. */
    MFDimension(int width, int height);

    /** width > 0 and height > 0. */
    bool isValid() const;
    /** (width / 2, height / 2), the halves computed in single precision. */
    MFPoint getCenter() const;

    bool equals(const MFDimension &other) const;
    bool operator==(const MFDimension &other) const { return equals(other); }
    bool operator!=(const MFDimension &other) const { return !equals(other); }
    int hashCode() const;

    qint32 height;
    qint32 width;
};

uint qHash(const MFDimension &dimension);
uint qHash(const MFDimension *dimension);

#endif // MFDIMENSION_H
