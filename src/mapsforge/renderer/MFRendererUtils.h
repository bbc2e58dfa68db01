#ifndef MFRENDERERUTILS_H
#define MFRENDERERUTILS_H

#include "MFPoint.h"

#include <QVector>

/** Geometry helpers of the tile renderer. */
class MFRendererUtils
{
public:
    MFRendererUtils() = default;

    /**
     * The polyline @p points (at least two) moved sideways by @p dy pixels:
     * with y growing downwards, a positive @p dy moves it to the right of the
     * direction of travel. Inner points lie where the two offset segments
     * meet; at an exact reversal of direction that point is not finite.
     * Fewer than two points come back unchanged.
     */
    static QVector<MFPoint> parallelPath(const QVector<MFPoint> &points, double dy);
};

#endif // MFRENDERERUTILS_H
