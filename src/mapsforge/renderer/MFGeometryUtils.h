#ifndef MFGEOMETRYUTILS_H
#define MFGEOMETRYUTILS_H

#include "MFPoint.h"

#include <QVector>

/** Geometry of point lists in pixels. */
class MFGeometryUtils
{
public:
    MFGeometryUtils() = default;

    /** The centre of the bounding box of @p points; the invalid point when there are none. */
    static MFPoint calculateCenterOfBoundingBox(const QVector<MFPoint> &points);
};

#endif // MFGEOMETRYUTILS_H
