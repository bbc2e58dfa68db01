/*
 * Finds the middle of a point list's extent in one pass that widens a running minimum and maximum
 * for each axis.
 */
#include "MFGeometryUtils.h"

MFPoint MFGeometryUtils::calculateCenterOfBoundingBox(const QVector<MFPoint> &points)
{
    if (points.isEmpty())
        return MFPoint();
    double minX = points.first().x;
    double maxX = minX;
    double minY = points.first().y;
    double maxY = minY;
    for (const MFPoint &point : points) {
        // The minimum never exceeds the maximum, so one value cannot lie beyond both.
        if (point.x < minX)
            minX = point.x;
        else if (point.x > maxX)
            maxX = point.x;
        if (point.y < minY)
            minY = point.y;
        else if (point.y > maxY)
            maxY = point.y;
    }
    return MFPoint((minX + maxX) * 0.5, (minY + maxY) * 0.5);
}
