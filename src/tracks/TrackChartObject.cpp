/*
 * Turns the points of one track into three parallel value series and a list of labels for a chart
 * in QML. updateStats() walks the segments twice: the first pass sums distance and time to find
 * the step between samples, the second closes a sample when the walked axis reaches the next
 * threshold. The results replace the member series together, and getValues() copies one of them,
 * or the labels, into a JavaScript array.
 */
#include "TrackChartObject.h"

#include "GpsTrack.h"
#include "TrackPoint.h"
#include "TrackSegment.h"

#include <GlobalSettings.h>
#include <MapUnitsHandler.h>
#include <PropertyAssign.h>

#include <QQmlApplicationEngine>
#include <QQmlEngine>

#include <cmath>
#include <limits>

TrackChartObject::TrackChartObject(GlobalSettings *settings, QQmlApplicationEngine *engine,
                                   MapUnitsHandler *units, GpsTrack *track, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_engine(engine)
    , m_units(units)
    , m_track(track)
{
    // Sampling adds up the points' distance fields, so they are recomputed before updateStats()
    // can read them.
    if (track)
        track->fixTrackDistance();
    m_hasTimes = trackHasTimes();
}

TrackChartObject::~TrackChartObject()
{
    // The QPointer turns null when the track is destroyed first, so a track that is already gone
    // is not touched.
    if (m_track && m_track->requiresUnload())
        m_track->unload();
}

bool TrackChartObject::trackHasTimes() const
{
    if (!m_track)
        return false;
    for (const TrackSegment *segment : qAsConst(m_track->segments)) {
        if (segment->hasRecordedTimes())
            return true;
    }
    return false;
}

TrackChartObject::ChartDataType TrackChartObject::dataType() const
{
    // Dereferences m_settings unchecked: updateStats() and getValues() both test it before they
    // call this.
    const short type = m_settings->chartYAxisType1();
    if (type == ChartDataType_Slope || (type == ChartDataType_Speed && m_hasTimes))
        return ChartDataType(type);
    return ChartDataType_Altitude;
}

void TrackChartObject::updateStats(int width)
{
    if (width <= 0 || !m_track || !m_settings || !m_units)
        return;

    // The size check below, the choice of axis and dataType() all read m_hasTimes, so it is
    // refreshed first.
    set_hasTimes(trackHasTimes());
    int pointCount = 0;
    double totalDistance = 0;
    qint64 totalTime = 0;
    for (const TrackSegment *segment : qAsConst(m_track->segments)) {
        // Stand-in times of a file without times span no time.
        const bool timed = segment->hasRecordedTimes();
        const TrackPoint *previous = nullptr;
        for (const TrackPoint *point : segment->points) {
            ++pointCount;
            totalDistance += point->distance;
            if (previous && timed)
                totalTime += point->time - previous->time;
            previous = point;
        }
    }
    if (pointCount < 4 || totalDistance <= 0 || (m_hasTimes && totalTime <= 0))
        return;

    // A width of 500 gives 250 samples for 1000 points but only 60 for 60 points, since one point
    // closes at most one sample.
    const int n = std::min(pointCount, width / 2);
    // Narrower than two pixels there is no room for a value.
    if (n < 1)
        return;
    const bool timeAxis = m_hasTimes && m_settings->chartXAxisType() != XAxis_Distance;
    const double step = (timeAxis ? double(totalTime) : totalDistance) / n;
    qDebug("step: %f total: %d data points: %d", step, pointCount, n);

    // Every run starts empty: the series hold exactly the samples closed below.
    QVector<float> altitudes, slopes, speeds;
    QVector<double> sampleDistance;
    QVector<qint64> sampleTime;
    altitudes.reserve(n);
    slopes.reserve(n);
    speeds.reserve(n);
    float lowestAltitude = std::numeric_limits<float>::max();
    float lowestSlope = std::numeric_limits<float>::max();
    double threshold = 0, x = 0, cumulativeDistance = 0;
    qint64 cumulativeTime = 0;
    float bucketDistance = 0, bucketClimb = 0;
    qint64 bucketTime = 0;
    for (const TrackSegment *segment : qAsConst(m_track->segments)) {
        // Time and climb never bridge the gap between two segments.
        const bool timed = segment->hasRecordedTimes();
        const TrackPoint *previous = nullptr;
        for (const TrackPoint *point : segment->points) {
            qint64 dt = 0;
            if (previous) {
                dt = timed ? point->time - previous->time : 0;
                cumulativeTime += dt;
                bucketTime += dt;
                bucketClimb += point->altitude - previous->altitude;
            }
            cumulativeDistance += point->distance;
            bucketDistance += point->distance;
            // The thresholds 0, step, up to (n - 1) * step account for n samples. One more could
            // come only from x reaching the full total before the last point, by rounding or by
            // points that add nothing to the axis.
            if (x >= threshold && altitudes.size() == n) {
                qWarning("TrackChart index overflow: %d size: %d", n, n);
                break;
            }
            // x and threshold both start at 0, so the first point closes a sample at once and the
            // series is not empty when the labels are set. A point that jumps over several
            // thresholds still closes one sample and the next points catch up, so fewer than n
            // samples may result.
            if (x >= threshold) {
                sampleDistance.append(cumulativeDistance);
                sampleTime.append(cumulativeTime);
                const float altitude = float(m_units->convertFromMeters(point->altitude));
                altitudes.append(altitude);
                if (altitude < lowestAltitude)
                    lowestAltitude = altitude - 10;
                // Metres and milliseconds become kilometres per hour: 50 m in 10000 ms is 0.05 km
                // in 0.00278 h, which is 18 km/h. A sample without elapsed time gets 0 instead of
                // a division by zero.
                speeds.append(bucketTime > 0
                                  ? float(m_units->convertFromKilometers(
                                        (bucketDistance / 1000.0) / (bucketTime / 3600000.0)))
                                  : 0.0f);
                // The slope is the climb divided by the hypotenuse: 3 m of climb over 4 m of
                // distance gives 3 / 5 = 0.6.
                const float sumOfSquares = bucketDistance * bucketDistance + bucketClimb * bucketClimb;
                const float slope = sumOfSquares > 0 ? float(bucketClimb / std::sqrt(double(sumOfSquares))) : 0.0f;
                slopes.append(slope);
                lowestSlope = std::min(lowestSlope, slope);
                threshold += step;
                bucketDistance = bucketClimb = 0;
                bucketTime = 0;
            }
            // x advances after the check, so it holds the way up to the previous point, while the
            // cumulative values stored for the labels already include this one.
            x += timeAxis ? double(dt) : double(point->distance);
            previous = point;
        }
    }

    const int count = altitudes.size();
    QStringList labels;
    labels.reserve(count);
    for (int i = 0; i < count; ++i)
        labels.append(QString());
    labels[0] = timeAxis ? m_units->getDurationAsString(0)
                         : QStringLiteral("0 %1").arg(m_units->getLongDistanceString());
    // Ten samples get labels at 5 and 9; with a single sample both indexes are 0 and the zero
    // label stays.
    for (const int i : {count / 2, count - 1}) {
        if (i > 0)
            labels[i] = timeAxis ? m_units->getDurationAsString(sampleTime.at(i))
                                 : m_units->getStringForDistance(int(sampleDistance.at(i)));
    }
    // Assigned only here, so the early returns above leave the previous series whole, and before
    // the setters, whose signals may make QML call getValues().
    m_labels = labels;
    m_altitudes = altitudes;
    m_slopes = slopes;
    m_speeds = speeds;

    switch (dataType()) {
    case ChartDataType_Altitude:
        set_minChartValue(int(lowestAltitude));
        set_fillDataset(true);
        break;
    case ChartDataType_Slope:
        // In percent, as getValues() returns slopes, with room for 5 more below: a lowest slope of
        // -0.25 gives -30.
        set_minChartValue(int(lowestSlope * 100 - 5));
        set_fillDataset(false);
        break;
    case ChartDataType_Speed:
        set_minChartValue(0);
        set_fillDataset(false);
        break;
    }
    Q_EMIT statsUpdated();
}

QJSValue TrackChartObject::getValues(int index) const
{
    QJSEngine *engine = m_engine ? m_engine.data() : qjsEngine(this);
    if (!engine)
        return QJSValue();
    if (index <= 0) {
        QJSValue array = engine->newArray(uint(m_labels.size()));
        for (int i = 0; i < m_labels.size(); ++i)
            array.setProperty(quint32(i), m_labels.at(i));
        return array;
    }
    // The setting is read at each call and all three series are kept, so another series needs no
    // new sampling; minChartValue and fillDataset follow only with the next updateStats().
    const ChartDataType type = m_settings ? dataType() : ChartDataType_Altitude;
    const QVector<float> &values = type == ChartDataType_Slope ? m_slopes
        : type == ChartDataType_Speed                           ? m_speeds
                                                                : m_altitudes;
    const double factor = type == ChartDataType_Slope ? 100.0 : 1.0;
    QJSValue array = engine->newArray(uint(values.size()));
    for (int i = 0; i < values.size(); ++i)
        array.setProperty(quint32(i), double(values.at(i)) * factor);
    return array;
}

bool TrackChartObject::set_minChartValue(int minChartValue)
{
    return PropertyAssign::assign(this, m_minChartValue, minChartValue, &TrackChartObject::minChartValueChanged);
}

bool TrackChartObject::set_fillDataset(bool fillDataset)
{
    return PropertyAssign::assign(this, m_fillDataset, fillDataset, &TrackChartObject::fillDatasetChanged);
}

bool TrackChartObject::set_hasTimes(bool hasTimes)
{
    return PropertyAssign::assign(this, m_hasTimes, hasTimes, &TrackChartObject::hasTimesChanged);
}
