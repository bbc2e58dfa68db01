#pragma once

#include <QList>
#include <QString>

class TrackPoint;

/**
 * One continuous leg of a track: a few summary values and the ordered list of
 * its points, which it owns.
 *
 * The in-memory form of one TRACK_SEGMENT row. The segment does not know its
 * track; whoever stores it passes the track's row id alongside. `id` is the
 * row id, -1 (below 1 in general) while the segment is not stored.
 */
class TrackSegment
{
public:
    /// A new, empty segment: every value 0 or empty, `id` -1.
    TrackSegment();
    TrackSegment(float distance, qint64 time, qint64 duration, const QString &name,
                 const QString &description, float avgspeed, float ascent, float descent,
                 qint64 id);
    /// Deletes every point of `points`.
    ~TrackSegment();

    TrackSegment(const TrackSegment &) = delete;
    TrackSegment &operator=(const TrackSegment &) = delete;

    /// A deep copy on the heap, owned by the caller: new points, row ids kept
    /// only when @p keepIds is true, else -1 throughout.
    TrackSegment *clone(bool keepIds) const;

    /**
     * Recomputes time, duration, distance, ascent, descent and avgspeed from
     * the points. Distance sums the points' own distances; ascent and descent
     * add up every altitude step without threshold or smoothing.
     */
    void updateSegmentStats();

    /**
     * Whether the points' times were recorded. The track file readers give
     * the points of a file without times stand-in times that count whole
     * seconds from the epoch, one per point; no receiver records a time
     * before the GPS epoch (6 January 1980), so points timed that way carry
     * no time. Such times must not make durations or speeds.
     */
    bool hasRecordedTimes() const;
    /**
     * Whether @p time (milliseconds since the epoch) can have been recorded:
     * it lies at or after the GPS epoch. The readers' stand-in times, and the
     * 0 of a track or waypoint whose file gave it no time, lie before.
     */
    static bool isRecordedTime(qint64 time);

    /// Writes the segment's values (not its points) as one debug line.
    void printStats() const;

    float distance = 0;    ///< metres
    qint64 time = 0;       ///< start of the leg, milliseconds since the epoch
    qint64 duration = 0;   ///< milliseconds from the first to the last point
    QString name;
    QString description;
    float avgspeed = 0;    ///< kilometres per hour
    float ascent = 0;      ///< metres climbed
    float descent = 0;     ///< metres descended
    qint64 id = -1;        ///< row id in TRACK_SEGMENT; -1 while not stored

    /// The points in track order, owned by the segment.
    QList<TrackPoint *> points;
};
