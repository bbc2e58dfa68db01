#include "TrackSegment.h"

#include "TrackPoint.h"

#include <QtDebug>

namespace {

/// 1980-01-06T00:00:00Z, where GPS time begins, in ms since the epoch.
constexpr qint64 gpsEpochMs = 315964800000;
/// The step of the readers' stand-in clock.
constexpr qint64 standInStepMs = 1000;

} // namespace

TrackSegment::TrackSegment() = default;

TrackSegment::TrackSegment(float distance, qint64 time, qint64 duration, const QString &name,
                           const QString &description, float avgspeed, float ascent,
                           float descent, qint64 id)
    : distance(distance)
    , time(time)
    , duration(duration)
    , name(name)
    , description(description)
    , avgspeed(avgspeed)
    , ascent(ascent)
    , descent(descent)
    , id(id)
{
}

TrackSegment::~TrackSegment()
{
    qDeleteAll(points);
}

TrackSegment *TrackSegment::clone(bool keepIds) const
{
    // The summary values are copied as they stand, not recomputed from the copied points.
    auto *copy = new TrackSegment(distance, time, duration, name, description, avgspeed, ascent,
                                  descent, keepIds ? id : -1);
    copy->points.reserve(points.size());
    for (const TrackPoint *point : points)
        copy->points.append(point->clone(keepIds));
    return copy;
}

void TrackSegment::updateSegmentStats()
{
    const int count = points.size();
    // Taken in list order: a last point earlier than the first gives a negative duration, for
    // which avgspeed below becomes 0.
    duration = count >= 2 ? points.last()->time - points.first()->time : 0;
    time = count >= 1 ? points.first()->time : 0;
    distance = 0;
    ascent = 0;
    descent = 0;

    const TrackPoint *previous = nullptr;
    for (const TrackPoint *point : qAsConst(points)) {
        // The first point's own distance counts too, while its altitude only serves as the base
        // for the next step.
        distance = float(double(distance) + double(point->distance));
        if (previous) {
            const double before = previous->altitude;
            const double now = point->altitude;
            if (before > now)
                descent = float(double(descent) + (before - now));
            else if (now > before)
                ascent = float(double(ascent) + (now - before));
        }
        previous = point;
    }

    // For example, 1500 m in 600000 ms is 1.5 km in 1/6 h, so 9 km/h.
    avgspeed = duration < 1
        ? 0.0f
        : float((double(distance) / 1000.0) / (double(duration) / 3600000.0));
}

bool TrackSegment::hasRecordedTimes() const
{
    if (points.isEmpty())
        return false;
    if (isRecordedTime(points.constLast()->time))
        return true;
    // Reached only when the last time lies before the GPS epoch. Times 0, 1000, 2000 give false,
    // 0, 1000, 3000 give true; a single early point gives false.
    for (int i = 1; i < points.size(); ++i) {
        if (points.at(i)->time - points.at(i - 1)->time != standInStepMs)
            return true;
    }
    return false;
}

bool TrackSegment::isRecordedTime(qint64 time)
{
    return time >= gpsEpochMs;
}

void TrackSegment::printStats() const
{
    qDebug().noquote().nospace()
        << "TrackSegment: distance: " << QString::number(double(distance))
        << ", time: " << time << ", duration: " << duration << ", name: " << name
        << ", desc: " << description << ", avg_speed: " << QString::number(double(avgspeed))
        << ", ascent: " << QString::number(double(ascent))
        << ", descent: " << QString::number(double(descent)) << ", dbRowId: " << id
        << ", sub-points: " << points.size();
}
