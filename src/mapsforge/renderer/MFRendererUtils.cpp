/*
 * Takes the unit vector of each segment, then moves each end point along its one normal and each
 * inner point along the sum of the normals on both sides.
 */
#include "MFRendererUtils.h"

#include <cmath>

QVector<MFPoint> MFRendererUtils::parallelPath(const QVector<MFPoint> &points, double dy)
{
    if (points.size() < 2)
        return points;
    const int n = points.size() - 1;
    // Unit vector of each segment; (0, 0) for a zero-length one.
    QVector<MFPoint> u;
    u.reserve(n);
    for (int k = 0; k < n; ++k) {
        const double c = points[k + 1].x - points[k].x;
        const double s = points[k + 1].y - points[k].y;
        const double l = std::sqrt(c * c + s * s);
        u.append(l == 0 ? MFPoint(0, 0) : MFPoint(c / l, s / l));
    }

    QVector<MFPoint> result;
    result.reserve(points.size());
    result.append(MFPoint(points[0].x - dy * u[0].y, points[0].y + dy * u[0].x));
    for (int k = 1; k < n; ++k) {
        // Dividing by 1 plus the cosine of the turn gives the corner of the offset line: turning
        // from (1, 0) to (0, 1) with dy 2 makes f 2 and moves the point by (-2, 2).
        const double f = dy / (1 + u[k].x * u[k - 1].x + u[k].y * u[k - 1].y);
        result.append(MFPoint(points[k].x - f * (u[k].y + u[k - 1].y), points[k].y + f * (u[k].x + u[k - 1].x)));
    }
    result.append(MFPoint(points[n].x - dy * u[n - 1].y, points[n].y + dy * u[n - 1].x));
    return result;
}
