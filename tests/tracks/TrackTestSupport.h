#pragma once

#include "TrackPoint.h"
#include "TrackSegment.h"

#include <QtTest>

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

/**
 * Data rows "time" (qint64) and "recorded" (bool): times a file or a
 * recording gives, and whether each counts as recorded (from the GPS epoch on).
 */
inline void addRecordedTimeRows()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("none, as a file without times gives") << qint64(0) << false;
    QTest::newRow("a stand-in time") << qint64(455000) << false;
    QTest::newRow("before 1970") << qint64(-86400000) << false;
    QTest::newRow("a second before the GPS epoch") << qint64(315964799000) << false;
    QTest::newRow("the GPS epoch") << qint64(315964800000) << true;
    QTest::newRow("a recording") << qint64(1700000000000) << true;
}

} // namespace TrackTestSupport
