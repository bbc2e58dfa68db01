#pragma once

#include "TrackPoint.h"
#include "TrackSegment.h"

#include <initializer_list>

// Builders of test points and segments.
namespace TrackTestSupport {

/// A point with position, altitude, time and distance; every other value 0.
inline TrackPoint *point(double latitude, double longitude, float altitude = 0, qint64 time = 0,
                         float distance = 0, qint64 id = -1)
{
    return new TrackPoint(latitude, longitude, altitude, time, 0, 0, distance, 0, 0, 0, 0, 0, 0, 0,
                          0, 0, 0, id);
}

/// A segment holding @p points (taken over).
inline TrackSegment *segment(std::initializer_list<TrackPoint *> points, qint64 id = -1)
{
    auto *result = new TrackSegment(0, 0, 0, QString(), QString(), 0, 0, 0, id);
    for (TrackPoint *p : points)
        result->points.append(p);
    return result;
}

} // namespace TrackTestSupport
