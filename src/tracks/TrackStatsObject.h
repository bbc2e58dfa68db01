#pragma once

#include "TrackSectionStatsModel.h"

#include <ReadOnlyProperty.h>

#include <QObject>
#include <QPointer>

class GpsTrack;
class MapUnitsHandler;

/**
 * The figures of a track's statistics page and its section table, computed in
 * one pass over the track's points by updateStats().
 *
 * A step, the move from one point to the next within a segment, counts when
 * the point lies at least 10 metres from the last counted point; distances,
 * climbs, moving, ascent and descent times, slopes and the fastest point
 * speed come from counted steps only, each measured from the last counted
 * point, so that a slow track sampled densely loses no distance. Segments
 * without recorded times add no time. The sensor
 * averages are arithmetic means; minima and maxima cover every point. A
 * sensor group a track never recorded (only zeros, or no points) keeps its
 * previous values, 0 at first.
 *
 * The section table holds a header row and one row per 1000 metres of
 * counted distance; the distance left after the last full section gets none.
 *
 * Made by the map handler for one track and destroyed with the page. QML can
 * also make one without a track: it then computes nothing. When the track was
 * loaded only for the statistics (`requiresUnload`), updateStats() unloads it
 * again.
 */
class TrackStatsObject : public QObject
{
    Q_OBJECT
    /**
     * Whether the track's points carry recorded times (see
     * TrackSegment::hasRecordedTimes()). Without, the time and speed figures
     * stay 0 and the section rows show "-" for them; distances, altitudes
     * and slopes are computed all the same.
     */
    OMBRELIN_READONLY_PROPERTY(bool, hasTimes)
    /// Time (ms since the epoch) of the first timed point; the track's time before.
    OMBRELIN_READONLY_PROPERTY(qlonglong, startTime)
    /// Time of the last point of the last segment with recorded times.
    OMBRELIN_READONLY_PROPERTY(qlonglong, finishTime)
    OMBRELIN_READONLY_PROPERTY(int, pointCount)
    /// Metres of counted steps that descend.
    OMBRELIN_READONLY_PROPERTY(float, distanceDown)
    /// Metres of counted steps that climb or keep the altitude.
    OMBRELIN_READONLY_PROPERTY(float, distanceUp)
    /// Sum over the segments of last point time − first point time, ms.
    OMBRELIN_READONLY_PROPERTY(qlonglong, duration)
    /// Sum of the time of the counted steps, ms.
    OMBRELIN_READONLY_PROPERTY(qlonglong, movingDuration)
    /// km/h over the moving duration.
    OMBRELIN_READONLY_PROPERTY(float, avgMovingSpeed)
    /// km/h over the whole duration.
    OMBRELIN_READONLY_PROPERTY(float, avgSpeed)
    /// km/h: the fastest counted point, at least avgMovingSpeed. A point
    /// without a speed of its own counts with its step's speed.
    OMBRELIN_READONLY_PROPERTY(float, maxSpeed)
    OMBRELIN_READONLY_PROPERTY(float, ascent)
    /// Metres descended, positive.
    OMBRELIN_READONLY_PROPERTY(float, descent)
    OMBRELIN_READONLY_PROPERTY(float, minAltitude)
    OMBRELIN_READONLY_PROPERTY(float, maxAltitude)
    OMBRELIN_READONLY_PROPERTY(qlonglong, ascentTime)
    OMBRELIN_READONLY_PROPERTY(qlonglong, descentTime)
    OMBRELIN_READONLY_PROPERTY(float, avgWatt)
    OMBRELIN_READONLY_PROPERTY(float, minWatt)
    OMBRELIN_READONLY_PROPERTY(float, maxWatt)
    OMBRELIN_READONLY_PROPERTY(int, totalHeartBeats)
    /// Mean, minimum and maximum of the positive heart rates.
    OMBRELIN_READONLY_PROPERTY(short, avgBpm)
    OMBRELIN_READONLY_PROPERTY(short, minBpm)
    OMBRELIN_READONLY_PROPERTY(short, maxBpm)
    OMBRELIN_READONLY_PROPERTY(short, avgCadence)
    OMBRELIN_READONLY_PROPERTY(short, maxCadence)
    OMBRELIN_READONLY_PROPERTY(short, minCadence)
    /// Degrees Celsius as the points store them.
    OMBRELIN_READONLY_PROPERTY(float, avgTemperature)
    OMBRELIN_READONLY_PROPERTY(float, minTemperature)
    OMBRELIN_READONLY_PROPERTY(float, maxTemperature)
    OMBRELIN_READONLY_PROPERTY(float, avgLightIntensity)
    OMBRELIN_READONLY_PROPERTY(float, maxLightIntensity)
    OMBRELIN_READONLY_PROPERTY(float, minLightIntensity)
    OMBRELIN_READONLY_PROPERTY(float, avgHumidity)
    OMBRELIN_READONLY_PROPERTY(float, maxHumidity)
    OMBRELIN_READONLY_PROPERTY(float, minHumidity)
    OMBRELIN_READONLY_PROPERTY(int, calories)
    OMBRELIN_READONLY_PROPERTY(int, steps)
    OMBRELIN_READONLY_PROPERTY(float, avgAirPressure)
    OMBRELIN_READONLY_PROPERTY(int, minAirPressure)
    OMBRELIN_READONLY_PROPERTY(int, maxAirPressure)
    /// ascent / √(distanceUp² + ascent²): a ratio, 0.05 is 5 %.
    OMBRELIN_READONLY_PROPERTY(float, avgSlopePercentUp)
    /// descent / √(distanceDown² + descent²), a ratio.
    OMBRELIN_READONLY_PROPERTY(float, avgSlopePercentDown)
    /// Steepest descending counted step, a positive ratio.
    OMBRELIN_READONLY_PROPERTY(float, minSlopePercent)
    /// Steepest climbing counted step, a ratio.
    OMBRELIN_READONLY_PROPERTY(float, maxSlopePercent)
    /// The section table; the same model for the object's whole life.
    Q_PROPERTY(TrackSectionStatsModel *sections READ sections NOTIFY sectionsChanged)

public:
    /// Neither @p units nor @p track is owned; without either, nothing is computed.
    explicit TrackStatsObject(MapUnitsHandler *units = nullptr, GpsTrack *track = nullptr,
                              QObject *parent = nullptr);

    TrackSectionStatsModel *sections() const { return m_sections; }

    /**
     * Recomputes every figure and the section table from the points the
     * track holds now, unloads a track that was loaded only for this, and
     * emits statsUpdated(). Without a track or units handler: a warning and
     * nothing else.
     */
    Q_INVOKABLE void updateStats();

Q_SIGNALS:
    /// Declared for QML; the model never changes.
    void sectionsChanged(TrackSectionStatsModel *sections);
    void statsUpdated();

private:
    struct Totals;
    struct Section;
    /// Appends the header row of the section table.
    void appendHeaderRow();
    /// Appends the row of the section @p section, ending at the totals @p totals.
    void appendSectionRow(const Section &section, const Totals &totals);
    /// Publishes @p totals through the setters.
    void publish(const Totals &totals);

    QPointer<MapUnitsHandler> m_units;
    QPointer<GpsTrack> m_track;
    TrackSectionStatsModel *m_sections;
};
