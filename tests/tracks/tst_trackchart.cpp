/*
 * Builds tracks of evenly spaced points along a meridian, gives each to a chart object and checks
 * what the chart answers after updateStats(width). The expected figures are worked out from the
 * number of points and their steps in distance, time and altitude, so a change in how points are
 * gathered into samples shows up as a wrong number. The choice of axis and series sits in the one
 * GlobalSettings object that the tests share. A test that needs another choice sets it before
 * updateStats, and init() goes back to altitude over distance before the next test or data row.
 */
#include "SettingsTestSupport.h"
#include "TrackStatsTestSupport.h"

#include <GlobalSettings.h>
#include <MapUnitsHandler.h>
#include <TrackChartObject.h>

#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TrackStatsTestSupport;

// A track's chart series: counts, labels and axis starts for the three series
// and both axes, against tracks whose figures are known.
class TestTrackChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void tooLittleToDraw_data();
    void tooLittleToDraw();
    void valueCounts_data();
    void valueCounts();
    void series_data();
    void series();
    void distanceLabels();
    void timeLabels();
    void rerunLeavesNoStaleValue();
    void standInTimesGiveNoTimeAxisAndNoSpeeds_data();
    void standInTimesGiveNoTimeAxisAndNoSpeeds();
    void withoutTrackDrawsNothing();

private:
    // List 0 holds the axis labels, list 1 the plotted values. An undefined answer becomes an
    // empty list here, so a chart that drew nothing can be checked by size.
    QVariantList values(TrackChartObject &chart, int index) { return chart.getValues(index).toVariant().toList(); }
    // The chart gets a plain pointer and the test stays the owner of the track. Tests declare the
    // track before the chart, so the chart goes first at the end of a test;
    // withoutTrackDrawsNothing() deletes the track early on purpose.
    std::unique_ptr<TrackChartObject> chartFor(GpsTrack *track)
    {
        return std::make_unique<TrackChartObject>(GlobalSettings::getInstance(), m_engine.get(), m_units.get(), track);
    }

    // Declared first and so destroyed last: the folder outlasts the engine and the units handler.
    QTemporaryDir m_home;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MapUnitsHandler> m_units;
};

void TestTrackChart::initTestCase()
{
    // Has to come before the first getInstance(), so that the settings object is created with the
    // user folders already redirected. If it fails, QVERIFY leaves here and Qt Test runs none of
    // the tests.
    QVERIFY(isolateUserFolders(m_home));
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_units = std::make_unique<MapUnitsHandler>(GlobalSettings::getInstance());
}

void TestTrackChart::init()
{
    // Qt Test calls init() before each data row too, so a row that picked speed or the time axis
    // can't leak into the next one.
    GlobalSettings::getInstance()->set_chartYAxisType1(TrackChartObject::ChartDataType_Altitude);
    GlobalSettings::getInstance()->set_chartXAxisType(TrackChartObject::XAxis_Distance);
}

void TestTrackChart::tooLittleToDraw_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<qint64>("stepMs");
    QTest::addColumn<int>("width");
    QTest::newRow("three points") << 3 << 0.001 << qint64(1000) << 100;
    QTest::newRow("all at one place") << 10 << 0.0 << qint64(1000) << 100;
    // Without any time passing the chart stays empty even though init() chose the distance axis.
    QTest::newRow("all at one time") << 10 << 0.001 << qint64(0) << 100;
    QTest::newRow("no width") << 10 << 0.001 << qint64(1000) << 0;
}

void TestTrackChart::tooLittleToDraw()
{
    QFETCH(int, count);
    QFETCH(double, degrees);
    QFETCH(qint64, stepMs);
    QFETCH(int, width);
    std::unique_ptr<GpsTrack> track(trackOf(0, {meridianRun(count, 0, stepMs, 0, 1, 47.0, degrees)}));
    auto chart = chartFor(track.get());
    QSignalSpy updated(chart.get(), &TrackChartObject::statsUpdated);
    chart->updateStats(width);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(values(*chart, 0).size(), 0);
    QCOMPARE(values(*chart, 1).size(), 0);
    // With nothing drawn the axis starts at 0, and the fill flag still goes with the altitude
    // series.
    QCOMPARE(chart->minChartValue(), 0);
    QCOMPARE(chart->fillDataset(), true);
}

void TestTrackChart::valueCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("values");
    QTest::addColumn<int>("axis");
    // Half the width when the track has more points.
    QTest::newRow("1000 points, 100 px") << 1000 << 100 << 50 << 0;
    QTest::newRow("1000 points, 100 px, time") << 1000 << 100 << 50 << 1;
    // Fewer points: the second point closes no sample of its own (the
    // distance lags a point behind), so the series ends one short.
    QTest::newRow("30 points, 100 px") << 30 << 100 << 29 << 0;
    QTest::newRow("30 points, 100 px, time") << 30 << 100 << 29 << 1;
    // Half of one pixel is 0 in whole numbers, so there is no sample to fill.
    QTest::newRow("1000 points, 1 px") << 1000 << 1 << 0 << 0;
}

void TestTrackChart::valueCounts()
{
    QFETCH(int, count);
    QFETCH(int, width);
    QFETCH(int, values);
    QFETCH(int, axis);
    GlobalSettings::getInstance()->set_chartXAxisType(short(axis));
    std::unique_ptr<GpsTrack> track(trackOf(0, {meridianRun(count, 0, 10000, 0, 1)}));
    auto chart = chartFor(track.get());
    chart->updateStats(width);
    // The fetched column hides the method of the same name, hence this->.
    QCOMPARE(this->values(*chart, 0).size(), values);
    QCOMPARE(this->values(*chart, 1).size(), values);
}

void TestTrackChart::series_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("firstValue");
    QTest::addColumn<double>("laterValue");
    QTest::addColumn<int>("minChartValue");
    QTest::addColumn<bool>("fill");
    // 30 points 111.195 m and 10 s apart, 2 m down each: altitude 100 … 42 m,
    // speed 40.03 km/h, slope −2/√(111.195² + 4) = −1.798 %.
    const double slope = -2 / std::sqrt(meridianStep * meridianStep + 4) * 100;
    // The axis start follows the lowest altitude down in steps of at least 10 m: 90, 78, 66, 54, 42.
    QTest::newRow("altitude") << 0 << 100.0 << 42.0 << 42 << true;
    // The first sample has no step behind it and shows 0; later ones show 111.195 m / 10 s × 3.6 =
    // 40.03 km/h.
    QTest::newRow("speed") << 1 << 0.0 << meridianStep / 10 * 3.6 << 0 << false;
    // The conversion to int cuts towards zero: −1.798 − 5 = −6.798 gives an axis start of −6, not
    // −7.
    QTest::newRow("slope") << 2 << 0.0 << slope << int(slope - 5) << false;
}

void TestTrackChart::series()
{
    QFETCH(int, type);
    QFETCH(double, firstValue);
    QFETCH(double, laterValue);
    QFETCH(int, minChartValue);
    QFETCH(bool, fill);
    GlobalSettings::getInstance()->set_chartYAxisType1(short(type));
    std::unique_ptr<GpsTrack> track(trackOf(0, {meridianRun(30, 0, 10000, 100, -2)}));
    auto chart = chartFor(track.get());
    QSignalSpy updated(chart.get(), &TrackChartObject::statsUpdated);
    chart->updateStats(100);
    QCOMPARE(updated.count(), 1);
    const QVariantList series = values(*chart, 1);
    QCOMPARE(series.size(), 29);
    QVERIFY(qAbs(series.first().toDouble() - firstValue) < 1e-3);
    QVERIFY2(qAbs(series.last().toDouble() - laterValue) < 1e-3, qPrintable(series.last().toString()));
    QCOMPARE(chart->minChartValue(), minChartValue);
    QCOMPARE(chart->fillDataset(), fill);
    // Index −1 is answered like index 0, with the labels.
    QCOMPARE(values(*chart, -1), values(*chart, 0));
}

void TestTrackChart::distanceLabels()
{
    // 1000 points: sample 25 is closed by point 501, the last (49) by point 981.
    std::unique_ptr<GpsTrack> track(trackOf(0, {meridianRun(1000, 0, 10000, 0, 1)}));
    auto chart = chartFor(track.get());
    chart->updateStats(100);
    const QVariantList labels = values(*chart, 0);
    QCOMPARE(labels.size(), 50);
    QCOMPARE(labels.at(0).toString(), QStringLiteral("0 km"));
    // 999 steps over 50 samples make 19.98 steps each, so sample 25 is due at 499.5 steps. As the
    // distance lags a point behind, point 501, counted from 0, closes it. The label shows that
    // point's own distance, 501 × 111.195 m = 55.71 km.
    QCOMPARE(labels.at(25).toString(), m_units->getStringForDistance(int(501 * meridianStep)));
    QCOMPARE(labels.at(49).toString(), m_units->getStringForDistance(int(981 * meridianStep)));
    QCOMPARE(labels.at(25).toString(), QStringLiteral("55.71 km"));
    // Just the first, middle and last samples carry text; the slots between must exist but stay
    // empty, so that labels and values keep the same count.
    for (int i = 1; i < 49; ++i) {
        if (i != 25)
            QVERIFY2(labels.at(i).toString().isEmpty(), qPrintable(QString::number(i)));
    }
}

void TestTrackChart::timeLabels()
{
    GlobalSettings::getInstance()->set_chartXAxisType(TrackChartObject::XAxis_Time);
    std::unique_ptr<GpsTrack> track(trackOf(0, {meridianRun(1000, 0, 10000, 0, 1)}));
    auto chart = chartFor(track.get());
    chart->updateStats(100);
    const QVariantList labels = values(*chart, 0);
    QCOMPARE(labels.size(), 50);
    QCOMPARE(labels.at(0).toString(), QStringLiteral("00:00:00"));
    // Sample 25 closes at point 501, 5010 s in; sample 49 at point 981.
    QCOMPARE(labels.at(25).toString(), QStringLiteral("01:23:30"));
    // 981 steps of 10 s are 9810 s, which is 2 h 43 min 30 s.
    QCOMPARE(labels.at(49).toString(), QStringLiteral("02:43:30"));
}

void TestTrackChart::rerunLeavesNoStaleValue()
{
    // A ramp of 1000 points, the last step a long pause: on the time axis the
    // last samples are never closed.
    std::unique_ptr<GpsTrack> track(trackOf(0, {meridianRun(1000, 0, 10000, 0, 1)}));
    // The track now lasts 9990 + 10000 = 19990 s while its length is unchanged, so the two runs
    // along the distance don't notice the pause.
    track->segments.first()->points.last()->time += 10000000;
    auto chart = chartFor(track.get());
    chart->updateStats(100);
    QCOMPARE(values(*chart, 1).size(), 50);

    // The same chart object runs again with fewer samples: the 50 values of the first run must not
    // show through behind the 20 new ones.
    chart->updateStats(40);
    QVariantList series = values(*chart, 1);
    QCOMPARE(series.size(), 20);
    // Sample 19 is closed by point 951 (950 steps ≥ 19 × 49.95).
    QVERIFY2(qAbs(series.last().toDouble() - 951) < 1e-3, qPrintable(series.last().toString()));

    GlobalSettings::getInstance()->set_chartXAxisType(TrackChartObject::XAxis_Time);
    chart->updateStats(100);
    series = values(*chart, 1);
    const QVariantList labels = values(*chart, 0);
    // The pause takes half the time: samples 25 to 49 (each 399.8 s) stay open.
    QCOMPARE(series.size(), 25);
    QCOMPARE(labels.size(), series.size());
    // On a steadily rising ramp an unfilled slot or a leftover value would show as a zero label or
    // as a step that doesn't rise.
    QVERIFY(labels.last().toString() != QStringLiteral("00:00:00"));
    for (int i = 1; i < series.size(); ++i)
        QVERIFY2(series.at(i).toDouble() > series.at(i - 1).toDouble(), qPrintable(QString::number(i)));
}

void TestTrackChart::standInTimesGiveNoTimeAxisAndNoSpeeds_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("type");
    QTest::newRow("altitude over distance") << int(TrackChartObject::XAxis_Distance)
                                            << int(TrackChartObject::ChartDataType_Altitude);
    QTest::newRow("time axis chosen") << int(TrackChartObject::XAxis_Time) << int(TrackChartObject::ChartDataType_Altitude);
    QTest::newRow("speed chosen") << int(TrackChartObject::XAxis_Distance) << int(TrackChartObject::ChartDataType_Speed);
}

void TestTrackChart::standInTimesGiveNoTimeAxisAndNoSpeeds()
{
    // As a KML file reads back: one second a point from the epoch on, which
    // is no time anybody recorded. The chart samples along the distance and
    // shows the altitudes, whatever axis and series were chosen.
    QFETCH(int, axis);
    QFETCH(int, type);
    GlobalSettings::getInstance()->set_chartXAxisType(short(axis));
    GlobalSettings::getInstance()->set_chartYAxisType1(short(type));
    // The second run goes on at 20 s, so the two segments together still count one second a point.
    // Altitudes climb from 100 to 138 m, then fall from 140 to 121 m, which leaves 100 as the
    // lowest.
    std::unique_ptr<GpsTrack> track(trackOf(0, {meridianRun(20, 0, 1000, 100, 2), meridianRun(20, 20000, 1000, 140, -1, 47.1)}));
    auto chart = chartFor(track.get());
    QVERIFY(!chart->hasTimes());
    QSignalSpy updated(chart.get(), &TrackChartObject::statsUpdated);
    chart->updateStats(200);
    QCOMPARE(updated.count(), 1);
    const QVariantList labels = values(*chart, 0);
    const QVariantList series = values(*chart, 1);
    QCOMPARE(labels.first().toString(), QStringLiteral("0 km"));
    QVERIFY2(labels.last().toString().endsWith(QLatin1String(" km")), qPrintable(labels.last().toString()));
    QCOMPARE(series.first().toDouble(), 100.0);
    QCOMPARE(chart->fillDataset(), true);
    QVERIFY(chart->minChartValue() <= 100);

    // Recorded times give both back.
    std::unique_ptr<GpsTrack> recorded(trackOf(1700000000000, {meridianRun(20, 1700000000000, 1000, 100, 2)}));
    auto timed = chartFor(recorded.get());
    QVERIFY(timed->hasTimes());
    timed->updateStats(200);
    QCOMPARE(values(*timed, 0).first().toString(),
             axis == TrackChartObject::XAxis_Time ? QStringLiteral("00:00:00") : QStringLiteral("0 km"));
    // The area under the curve is filled for altitude and not for speed, so this also shows that
    // the chosen series is back in use.
    QCOMPARE(timed->fillDataset(), type == TrackChartObject::ChartDataType_Altitude);
}

void TestTrackChart::withoutTrackDrawsNothing()
{
    // Default-constructed, as QML would do it: no engine and no track, so even the lists are
    // undefined rather than empty.
    TrackChartObject fromQml;
    QSignalSpy updated(&fromQml, &TrackChartObject::statsUpdated);
    fromQml.updateStats(100);
    QCOMPARE(updated.count(), 0);
    QVERIFY(fromQml.getValues(1).isUndefined());

    // A raw pointer, because the track has to die while the chart still lives. The chart must find
    // out by itself that its track is gone.
    auto *track = trackOf(0, {meridianRun(10, 0, 1000, 0, 1)});
    auto chart = chartFor(track);
    delete track;
    chart->updateStats(100);
    QCOMPARE(values(*chart, 1).size(), 0);
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here, after the declaration.
QTEST_MAIN(TestTrackChart)
#include "tst_trackchart.moc"
