/*
 * Walks a track's points once and turns them into totals and section rows. updateStats() has the
 * track measure its distances, then feeds each counted step to a Totals for the whole track and to
 * a Section that restarts once it reaches 1000 metres. Rows are appended during the walk, while
 * the totals reach the properties only in publish() at the end. The last counted point starts anew
 * in each segment, but the open section carries on from one segment to the next.
 */
#include "TrackStatsObject.h"

#include "GpsTrack.h"
#include "TrackPoint.h"
#include "TrackSegment.h"

#include <MapUnitsHandler.h>

#include <QGeoCoordinate>

#include <cmath>
#include <limits>

namespace {

/// Steps shorter than this are GPS jitter, not movement.
constexpr float countedStepMetres = 10.0f;
constexpr float sectionMetres = 1000.0f;

/// Lowest, highest and arithmetic mean of the values a figure took.
template <typename T>
struct Range
{
    // The limits start inverted so that the first value replaces both; until then min lies above
    // max, which is why publish() tests for values first. lowest() is needed because min() of a
    // float is the smallest positive number and would hide a maximum below zero.
    T min = std::numeric_limits<T>::max();
    T max = std::numeric_limits<T>::lowest();
    double sum = 0;
    // Belongs to the mean: addToExtremes() does not raise it.
    qint64 count = 0;

    void add(T value)
    {
        addToExtremes(value);
        sum += value;
        ++count;
    }
    // Separate from addToMean() because power and cadence take their extremes from every point but
    // their mean only from segment starts and counted steps.
    void addToExtremes(T value)
    {
        min = std::min(min, value);
        max = std::max(max, value);
    }
    void addToMean(T value)
    {
        sum += value;
        ++count;
    }
    double mean() const { return count > 0 ? sum / double(count) : 0.0; }
};

/// km/h of @p metres in @p ms; 0 without time.
float speedKmh(float metres, qint64 ms)
{
    // For example, 10 m in 4000 ms is 0.01 km in 1/900 h, so 9 km/h. A negative time gives 0 as
    // well.
    return ms > 0 ? float((double(metres) / 1000.0) / (double(ms) / 3600000.0)) : 0.0f;
}

/// The climb over the straight-line length of a step, as a positive ratio.
float slopeRatio(float distance, float climb)
{
    // The climb is divided by the hypotenuse, not by the distance, so the result cannot exceed 1:
    // a distance of 40 and a climb of 30 give 30 / 50 = 0.6, not 0.75. The sum is 0 only when both
    // are, and the test then avoids dividing by zero.
    const float sumOfSquares = distance * distance + climb * climb;
    return sumOfSquares > 0 ? float(double(std::fabs(climb)) / std::sqrt(double(sumOfSquares))) : 0.0f;
}

} // namespace

// The running figures of one updateStats() call. A new one is made for each call, so that a
// repeated call does not add to earlier sums.
struct TrackStatsObject::Totals
{
    /// Whether any segment carries recorded times.
    bool hasTimes = false;
    qint64 startTime = 0;
    qint64 finishTime = 0;
    int pointCount = 0;
    float distanceUp = 0;
    float distanceDown = 0;
    // Covers each timed segment from first to last point, pauses included, but not the gaps
    // between segments; movingDuration adds up counted steps only.
    qint64 duration = 0;
    qint64 movingDuration = 0;
    float ascent = 0;
    float descent = 0;
    qint64 ascentTime = 0;
    qint64 descentTime = 0;
    float fastestPoint = 0;
    float steepestClimb = 0;
    float steepestDescent = 0;
    Range<float> altitude;
    Range<float> watt;
    Range<qint16> bpm;
    Range<qint16> cadence;
    Range<float> temperature;
    Range<float> light;
    Range<float> humidity;
    Range<qint32> airPressure;
    /// Whether any point carried a temperature; 0 is what a track without sensor stores.
    bool hasTemperature = false;
    qint64 heartBeats = 0;
    qint64 calories = 0;
    qint64 steps = 0;
};

// What has been gathered since the last section row. It is replaced by an empty one as soon as its
// row is written.
struct TrackStatsObject::Section
{
    float distance = 0;
    qint64 time = 0;
    float ascent = 0;
    float descent = 0;
    float fastestPoint = 0;
};

TrackStatsObject::TrackStatsObject(MapUnitsHandler *units, GpsTrack *track, QObject *parent)
    : QObject(parent)
    , m_units(units)
    , m_track(track)
    , m_sections(new TrackSectionStatsModel(this))
{
    // Set directly, without the update functions. The start time is also what updateStats() falls
    // back on when no segment is timed.
    if (track) {
        m_startTime = track->time();
        m_finishTime = track->time();
    }
}

void TrackStatsObject::updateStats()
{
    // Both are QPointers and turn null when their object is destroyed, so this also covers a track
    // deleted since construction.
    if (!m_track || !m_units) {
        qWarning("TrackStatsObject::updateStats(): no track or units handler, nothing to compute");
        return;
    }
    m_sections->clear();
    appendHeaderRow();
    // Must come before the walk, which reads point->distance for steps between neighbouring
    // points.
    m_track->fixTrackDistance();

    Totals totals;
    // Needs a pass of its own: rows are written during the main loop and read hasTimes, so a row
    // from an untimed first segment would otherwise depend on segments not yet seen.
    for (const TrackSegment *segment : qAsConst(m_track->segments))
        totals.hasTimes = totals.hasTimes || segment->hasRecordedTimes();
    // Declared outside the segment loop so that a section can span segments: 600 m at the end of
    // one and 400 m in the next fill one row.
    Section section;
    bool earlierSegmentHadTimes = false;
    for (const TrackSegment *segment : qAsConst(m_track->segments)) {
        if (segment->points.isEmpty())
            continue;
        const TrackPoint *first = segment->points.constFirst();
        // Stand-in times of a file without times give no durations and no speeds.
        const bool timed = segment->hasRecordedTimes();
        // Only the first timed segment sets the start; finishTime below is overwritten by each
        // timed segment and ends with the last.
        if (timed && !earlierSegmentHadTimes)
            totals.startTime = first->time;
        // The point from which the next step is measured. It moves only when a step counts,
        // whereas previous moves with every point; when both are equal, the distance stored in the
        // point can be used.
        const TrackPoint *lastCounted = first;
        const TrackPoint *previous = first;
        QGeoCoordinate lastCountedPosition = first->getAsGeoCoordinate();
        // The first point of every segment is a sample of power and cadence;
        // later ones only when their step counts.
        totals.watt.addToMean(first->watt);
        totals.cadence.addToMean(first->cadence);

        for (const TrackPoint *point : segment->points) {
            if (point != first) {
                // fixTrackDistance() has just measured the step from the previous point.
                const float d = lastCounted == previous
                    ? point->distance
                    : float(lastCountedPosition.distanceTo(point->getAsGeoCoordinate()));
                // Short moves are not lost but add up, because lastCounted stays put: with points
                // every 4 m on a straight line, those at 4 m and 8 m are passed over and the one
                // at 12 m counts as a single step of 12 m.
                if (d >= countedStepMetres) {
                    const float climb = point->altitude - lastCounted->altitude;
                    // Times that run backwards count as 0, since a negative value would shorten
                    // the sums. Untimed segments still add distance and climb.
                    const qint64 dt = timed ? std::max<qint64>(0, point->time - lastCounted->time) : 0;
                    // Most files carry no speeds: the step's own speed stands in.
                    const float speed = point->speed > 0 ? point->speed : speedKmh(d, dt);
                    const float slope = slopeRatio(d, climb);
                    // A level step counts as climbing, so each counted step goes to exactly one
                    // side and distanceUp plus distanceDown is the whole counted distance.
                    if (climb >= 0) {
                        totals.ascent += climb;
                        totals.ascentTime += dt;
                        totals.distanceUp += d;
                        section.ascent += climb;
                        totals.steepestClimb = std::max(totals.steepestClimb, slope);
                    } else {
                        // The climb is negative here, so subtracting it makes the descent grow.
                        totals.descent -= climb;
                        totals.descentTime += dt;
                        totals.distanceDown += d;
                        section.descent -= climb;
                        totals.steepestDescent = std::max(totals.steepestDescent, slope);
                    }
                    totals.movingDuration += dt;
                    section.distance += d;
                    section.time += dt;
                    totals.fastestPoint = std::max(totals.fastestPoint, speed);
                    section.fastestPoint = std::max(section.fastestPoint, speed);
                    // Each counted step adds one sample, whatever its length or time.
                    totals.watt.addToMean(point->watt);
                    totals.cadence.addToMean(point->cadence);
                    lastCounted = point;
                    lastCountedPosition = point->getAsGeoCoordinate();
                }
                previous = point;
            }
            // A rate of 0 is left out, so it pulls down neither the minimum nor the mean.
            if (point->bpm > 0)
                totals.bpm.add(point->bpm);
            // Metres beyond the limit stay in this row and are not carried over: steps of 300 m
            // close a section at 1200 m, and the next one starts at 0.
            if (section.distance >= sectionMetres) {
                appendSectionRow(section, totals);
                section = Section();
            }
            // From here on every point counts, also those whose step was too short.
            totals.altitude.add(point->altitude);
            totals.watt.addToExtremes(point->watt);
            totals.cadence.addToExtremes(point->cadence);
            totals.temperature.add(point->temperature);
            totals.hasTemperature = totals.hasTemperature || point->temperature != 0.0f;
            totals.light.add(point->lightintensity);
            totals.humidity.add(point->humidity);
            totals.airPressure.add(point->airpressure);
            totals.heartBeats += point->heartbeats;
            totals.calories += point->calories;
            totals.steps += point->steps;
        }
        totals.pointCount += segment->points.size();
        if (timed) {
            totals.finishTime = segment->points.constLast()->time;
            totals.duration += totals.finishTime - first->time;
            earlierSegmentHadTimes = true;
        }
    }
    // Without a timed segment the start would be 0, so the value already held is published again.
    if (!earlierSegmentHadTimes)
        totals.startTime = m_startTime;

    publish(totals);
    // The totals no longer need the points. The unload comes before the signal, so a receiver of
    // statsUpdated() must not rely on the points being loaded.
    if (m_track->requiresUnload())
        m_track->unload();
    Q_EMIT statsUpdated();
}

// The titles match the columns of appendSectionRow() by number, so a change of order has to be
// made in both. It runs right after the table is cleared, which keeps the header in the first row.
void TrackStatsObject::appendHeaderRow()
{
    auto *header = new TrackSection();
    header->update_isHeader(true);
    header->update_col1(tr("Dist."));
    header->update_col2(tr("Time"));
    header->update_col3(tr("Speed"));
    header->update_col4(tr("Max. Speed"));
    header->update_col5(tr("Alt. up"));
    header->update_col6(tr("Alt. down"));
    m_sections->append(header);
}

void TrackStatsObject::appendSectionRow(const Section &section, const Totals &totals)
{
    const QString perHour = m_units->getLongDistanceString() + QStringLiteral("/h");
    const Notation shown = m_units->notation();
    const auto speedText = [&](float kmh) {
        return shown.number(m_units->convertFromKilometers(kmh), 2) + perHour;
    };
    const auto climbText = [&](float metres) {
        return shown.number(m_units->convertFromMeters(metres), 2) + m_units->getShortDistanceString();
    };
    const QString none = QStringLiteral("-");
    auto *row = new TrackSection();
    // Distance and time are totals since the start of the track, whereas the other four columns
    // describe this section alone. The third row thus shows about 3000 m, but the speed of its own
    // last 1000 m or so. The metres are cut to a whole number.
    row->update_col1(m_units->getStringForDistance(int(totals.distanceDown + totals.distanceUp)));
    row->update_col2(totals.hasTimes ? m_units->getDurationAsString(totals.movingDuration) : none);
    row->update_col3(totals.hasTimes ? speedText(speedKmh(section.distance, section.time)) : none);
    row->update_col4(totals.hasTimes ? speedText(section.fastestPoint) : none);
    row->update_col5(climbText(section.ascent));
    row->update_col6(climbText(section.descent));
    m_sections->append(row);
}

void TrackStatsObject::publish(const Totals &totals)
{
    const float distance = totals.distanceUp + totals.distanceDown;
    const float avgMovingSpeed = speedKmh(distance, totals.movingDuration);

    update_hasTimes(totals.hasTimes);
    update_startTime(totals.startTime);
    update_pointCount(totals.pointCount);
    update_distanceUp(totals.distanceUp);
    update_distanceDown(totals.distanceDown);
    update_duration(totals.duration);
    update_ascent(totals.ascent);
    update_avgSpeed(speedKmh(distance, totals.duration));
    update_avgMovingSpeed(avgMovingSpeed);
    // Speeds stored in the points can all lie below the computed average; the larger value keeps
    // the maximum from falling under it.
    update_maxSpeed(std::max(avgMovingSpeed, totals.fastestPoint));
    update_descent(totals.descent);
    update_movingDuration(totals.movingDuration);
    update_finishTime(totals.finishTime);
    update_ascentTime(totals.ascentTime);
    update_descentTime(totals.descentTime);

    // A group is shown only when the track carries its values.
    if (totals.altitude.count > 0) {
        update_maxAltitude(totals.altitude.max);
        update_minAltitude(totals.altitude.min);
    }
    // The count comes from the mean and the limits from addToExtremes(); the walk feeds both for
    // every non-empty segment, so a count above 0 means the limits are set too.
    if (totals.watt.count > 0 && std::fabs(totals.watt.max) < 10000) {
        update_maxWatt(totals.watt.max);
        update_minWatt(totals.watt.min);
        update_avgWatt(float(totals.watt.mean()));
    }
    if (totals.bpm.count > 0 && totals.bpm.min <= 999) {
        update_maxBpm(totals.bpm.max);
        update_minBpm(totals.bpm.min);
        // The cast drops the fraction: a mean of 140.5 is shown as 140.
        update_avgBpm(short(totals.bpm.mean()));
    }
    if (totals.cadence.count > 0 && std::abs(int(totals.cadence.min)) <= 999) {
        update_maxCadence(totals.cadence.max);
        update_minCadence(totals.cadence.min);
        update_avgCadence(short(totals.cadence.mean()));
    }
    // One value other than 0 is enough to show the group; zeros at other points then count in its
    // minimum and mean.
    if (totals.hasTemperature) {
        update_maxTemperature(totals.temperature.max);
        update_minTemperature(totals.temperature.min);
        update_avgTemperature(float(totals.temperature.mean()));
    }
    // The cast cuts the peak to a whole number, so one below 1, such as 0.8, counts as no reading.
    // Humidity is treated alike.
    if (totals.light.count > 0 && int(totals.light.max) > 0) {
        update_maxLightIntensity(totals.light.max);
        update_minLightIntensity(totals.light.min);
        update_avgLightIntensity(float(totals.light.mean()));
    }
    if (totals.humidity.count > 0 && int(totals.humidity.max) > 0) {
        update_maxHumidity(totals.humidity.max);
        update_minHumidity(totals.humidity.min);
        update_avgHumidity(float(totals.humidity.mean()));
    }
    if (totals.airPressure.count > 0 && totals.airPressure.max > 0) {
        update_maxAirPressure(totals.airPressure.max);
        update_minAirPressure(totals.airPressure.min);
        update_avgAirPressure(float(totals.airPressure.mean()));
    }
    update_maxSlopePercent(totals.steepestClimb);
    update_minSlopePercent(totals.steepestDescent);
    // The slope of all climbing steps taken together, not the mean of their slopes: 150 m of
    // ascent over 3000 m give 150 / 3003.7, about 0.0499.
    update_avgSlopePercentUp(totals.ascent > 0 && totals.distanceUp > 0
                                 ? slopeRatio(totals.distanceUp, totals.ascent) : 0.0f);
    update_avgSlopePercentDown(totals.descent > 0 && totals.distanceDown > 0
                                   ? slopeRatio(totals.distanceDown, totals.descent) : 0.0f);
    // Summed in 64 bits and narrowed to the int of the property only here.
    update_totalHeartBeats(int(totals.heartBeats));
    update_calories(int(totals.calories));
    update_steps(int(totals.steps));
}
