#pragma once

#include "TrackPoint.h"
#include "TrackSegment.h"

#include <GpsTrack.h>

#include <QObject>
#include <QVariantMap>
#include <QtTest>

#include <cmath>
#include <functional>

// Tracks whose statistics can be worked out by hand: points on a meridian,
// where QGeoCoordinate's sphere (radius 6,371,007.2 m) puts 0.001° at
// 111.19505 m, at fixed time steps.
namespace TrackStatsTestSupport {

/// Metres between two points 0.001° apart on a meridian.
constexpr double meridianStep = 111.19505230826489;

/// Called for the i-th point of a run, to give it sensor values.
using PointDecorator = std::function<void(TrackPoint *, int)>;

/**
 * A segment of @p count points northwards from (@p latitude, 8.0), each
 * @p degrees further, @p stepMs later and @p climb metres higher than the one
 * before, starting at @p time and @p altitude.
 */
inline TrackSegment *meridianRun(int count, qint64 time, qint64 stepMs, float altitude, float climb,
                                 double latitude = 47.0, double degrees = 0.001,
                                 const PointDecorator &decorate = {})
{
    auto *segment = new TrackSegment();
    for (int i = 0; i < count; ++i) {
        auto *point = new TrackPoint(latitude + i * degrees, 8.0, altitude + i * climb, time + i * stepMs,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
        if (decorate)
            decorate(point, i);
        segment->points.append(point);
    }
    return segment;
}

/// A track at @p time holding @p segments (taken over).
inline GpsTrack *trackOf(qint64 time, std::initializer_list<TrackSegment *> segments)
{
    auto *track = new GpsTrack(time, QStringLiteral("fixture"));
    for (TrackSegment *segment : segments)
        track->segments.append(segment);
    return track;
}

/// Compares the properties of @p object named in @p expected; numbers within 1e-4 relative.
inline void compareProperties(const QObject *object, const QVariantMap &expected)
{
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant actual = object->property(it.key().toLatin1().constData());
        QVERIFY2(actual.isValid(), qPrintable(QStringLiteral("no property ") + it.key()));
        if (it.value().type() == QVariant::Double) {
            const double want = it.value().toDouble();
            const double got = actual.toDouble();
            const double tolerance = std::max(1e-6, std::fabs(want) * 1e-4);
            QVERIFY2(std::fabs(got - want) <= tolerance,
                     qPrintable(QStringLiteral("%1: %2, expected %3").arg(it.key()).arg(got, 0, 'g', 9).arg(want, 0, 'g', 9)));
        } else {
            QVERIFY2(actual.toString() == it.value().toString(),
                     qPrintable(QStringLiteral("%1: %2, expected %3").arg(it.key(), actual.toString(), it.value().toString())));
        }
    }
}

} // namespace TrackStatsTestSupport
