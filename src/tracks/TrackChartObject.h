#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

class GlobalSettings;
class GpsTrack;
class MapUnitsHandler;
class QQmlApplicationEngine;

/**
 * The series of a track's chart page: altitude, speed or slope sampled in
 * equal steps of distance or of time (settings chartYAxisType1 and
 * chartXAxisType), with the x-axis labels, at most one value per two pixels
 * of the chart's width.
 *
 * Each updateStats() computes the series anew; it ends at the last sample
 * that a point of the track closed, so no value of an earlier run or an
 * unclosed sample shows. Made by the map handler for one track and destroyed
 * with the page; a track loaded only for the chart (`requiresUnload`) is
 * unloaded when the object goes. QML can also make one without a track: it
 * then draws nothing.
 */
class TrackChartObject : public QObject
{
    Q_OBJECT
    /// Suggested lower end of the value axis.
    Q_PROPERTY(int minChartValue READ minChartValue NOTIFY minChartValueChanged)
    /// Whether the area under the line is filled.
    Q_PROPERTY(bool fillDataset READ fillDataset NOTIFY fillDatasetChanged)
    /**
     * Whether the track's points carry recorded times (see
     * TrackSegment::hasRecordedTimes()). Without, there is no speed series
     * and no time axis: the chart shows altitude for speed and samples
     * along the distance.
     */
    Q_PROPERTY(bool hasTimes READ hasTimes NOTIFY hasTimesChanged)

public:
    enum ChartDataType {
        ChartDataType_Altitude = 0,
        ChartDataType_Speed = 1,
        ChartDataType_Slope = 2,
    };
    Q_ENUM(ChartDataType)
    enum XAxisType {
        XAxis_Distance = 0,
        XAxis_Time = 1,
    };
    Q_ENUM(XAxisType)

    /**
     * Nothing is owned. The engine makes the arrays handed to QML; without
     * one, the engine of the object's QML context does. Recomputes the
     * distances of the track's points.
     */
    explicit TrackChartObject(GlobalSettings *settings = nullptr, QQmlApplicationEngine *engine = nullptr,
                              MapUnitsHandler *units = nullptr, GpsTrack *track = nullptr,
                              QObject *parent = nullptr);
    /// Unloads a track that was loaded only for the chart.
    ~TrackChartObject() override;

    int minChartValue() const { return m_minChartValue; }
    bool fillDataset() const { return m_fillDataset; }
    bool hasTimes() const { return m_hasTimes; }

    /**
     * Computes the series for a chart @p width pixels wide and emits
     * statsUpdated(). Too little to draw (width under 2, under 4 points, no
     * distance, or recorded times that span no time) keeps the previous
     * series and emits nothing.
     */
    Q_INVOKABLE void updateStats(int width);
    /// The labels for @p index ≤ 0, else the values of the chosen series
    /// (slopes in percent); empty before the first successful updateStats().
    Q_INVOKABLE QJSValue getValues(int index) const;

Q_SIGNALS:
    void minChartValueChanged(int minChartValue);
    void fillDatasetChanged(bool fillDataset);
    void hasTimesChanged(bool hasTimes);
    void statsUpdated();

private:
    bool set_minChartValue(int minChartValue);
    bool set_fillDataset(bool fillDataset);
    bool set_hasTimes(bool hasTimes);
    /// Whether any segment of the track carries recorded times.
    bool trackHasTimes() const;
    /// The chosen series; altitude for speed when the track has no times.
    ChartDataType dataType() const;

    QPointer<GlobalSettings> m_settings;
    QPointer<QQmlApplicationEngine> m_engine;
    QPointer<MapUnitsHandler> m_units;
    QPointer<GpsTrack> m_track;
    int m_minChartValue = 0;
    bool m_fillDataset = true;
    bool m_hasTimes = false;
    QStringList m_labels;
    QVector<float> m_altitudes;
    QVector<float> m_slopes;
    QVector<float> m_speeds;
};
