#include "SettingsTestSupport.h"
#include "TrackStatsTestSupport.h"

#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <MapUnitsHandler.h>
#include <TrackStatsObject.h>

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TrackStatsTestSupport;

Q_DECLARE_METATYPE(std::function<GpsTrack *()>)

using TrackFactory = std::function<GpsTrack *()>;

// A track's statistics and section table against figures worked out by hand.
class TestTrackStats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void figures_data();
    void figures();
    void sectionRows();
    void sectionsRunOnAcrossSegments();
    void storedTrackIsUnloadedAfterwards();
    void walkMatchesGeodesicSum_data();
    void walkMatchesGeodesicSum();
    void withoutTrackComputesNothing();
    void rerunRebuildsSections();

private:
    std::unique_ptr<TrackStatsObject> statsFor(GpsTrack *track);

    QTemporaryDir m_home;
    std::unique_ptr<MapUnitsHandler> m_units;
};

void TestTrackStats::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    m_units = std::make_unique<MapUnitsHandler>(GlobalSettings::getInstance());
}

std::unique_ptr<TrackStatsObject> TestTrackStats::statsFor(GpsTrack *track)
{
    auto stats = std::make_unique<TrackStatsObject>(m_units.get(), track);
    QSignalSpy updated(stats.get(), &TrackStatsObject::statsUpdated);
    stats->updateStats();
    [&] { QCOMPARE(updated.count(), 1); }();
    return stats;
}

void TestTrackStats::figures_data()
{
    QTest::addColumn<TrackFactory>("factory");
    QTest::addColumn<QVariantMap>("expected");
    const double d = meridianStep;
    const qint64 t0 = 1700000000000;

    // 10 steps of 111.195 m, 10 m up and 60 s each.
    QTest::newRow("climb") << TrackFactory([=] { return trackOf(t0, {meridianRun(11, t0, 60000, 100, 10)}); })
                           << QVariantMap{{"pointCount", 11}, {"distanceUp", 10 * d}, {"distanceDown", 0.0},
                                          {"ascent", 100.0}, {"descent", 0.0}, {"duration", 600000},
                                          {"movingDuration", 600000}, {"ascentTime", 600000}, {"descentTime", 0},
                                          {"avgMovingSpeed", 10 * d / 1000 / (600000 / 3600000.0)},
                                          {"avgSpeed", 10 * d / 1000 / (600000 / 3600000.0)},
                                          {"maxSpeed", 10 * d / 1000 / (600000 / 3600000.0)},
                                          {"minAltitude", 100.0}, {"maxAltitude", 200.0},
                                          {"maxSlopePercent", 10 / std::sqrt(d * d + 100)},
                                          {"avgSlopePercentUp", 100 / std::sqrt(100 * d * d + 10000)},
                                          {"minSlopePercent", 0.0}, {"startTime", t0},
                                          {"finishTime", t0 + 600000}};
    // Below sea level: the highest altitude is -50, not a tiny positive number.
    QTest::newRow("descent below sea level")
        << TrackFactory([=] { return trackOf(t0, {meridianRun(6, t0, 30000, -50, -10)}); })
        << QVariantMap{{"distanceDown", 5 * d}, {"distanceUp", 0.0}, {"descent", 50.0}, {"ascent", 0.0},
                       {"descentTime", 150000}, {"ascentTime", 0}, {"maxAltitude", -50.0},
                       {"minAltitude", -100.0}, {"minSlopePercent", 10 / std::sqrt(d * d + 100)},
                       {"avgSlopePercentDown", 50 / std::sqrt(25 * d * d + 2500)}, {"maxSlopePercent", 0.0}};
    QTest::newRow("level steps count as climbing")
        << TrackFactory([=] { return trackOf(t0, {meridianRun(3, t0, 10000, 5, 0)}); })
        << QVariantMap{{"distanceUp", 2 * d}, {"ascentTime", 20000}, {"ascent", 0.0}, {"descentTime", 0}};
    // 1.4 m a second: every eighth point is 11.2 m on; 200 steps are 280 m.
    QTest::newRow("walk at 1 Hz")
        << TrackFactory([=] { return trackOf(t0, {meridianRun(201, t0, 1000, 0, 0, 47.0, 1.4 / d * 0.001)}); })
        << QVariantMap{{"distanceUp", 280.0}, {"movingDuration", 200000}, {"duration", 200000},
                       {"avgMovingSpeed", 0.28 / (200 / 3600.0)}};
    // Points wander within 5 m of the first: nothing counts.
    QTest::newRow("standing still")
        << TrackFactory([=] {
               return trackOf(t0, {meridianRun(20, t0, 1000, 300, 0, 47.0, 0.0, [](TrackPoint *p, int i) {
                                  p->latitude += (i % 3) * 0.00002;
                                  p->altitude += i % 5;
                              })});
           })
        << QVariantMap{{"pointCount", 20}, {"distanceUp", 0.0}, {"distanceDown", 0.0}, {"ascent", 0.0},
                       {"movingDuration", 0}, {"avgMovingSpeed", 0.0}, {"maxSpeed", 0.0}, {"duration", 19000},
                       {"avgSpeed", 0.0}, {"minAltitude", 300.0}, {"maxAltitude", 304.0}};
    // A step counts from 10 m on: exactly 10 m is in, 9.99 m is not.
    QTest::newRow("step of exactly 10 m")
        << TrackFactory([=] { return trackOf(t0, {meridianRun(2, t0, 10000, 0, 2, 47.0, 10 / d * 0.001)}); })
        << QVariantMap{{"distanceUp", 10.0}, {"ascent", 2.0}, {"movingDuration", 10000}};
    QTest::newRow("step of 9.99 m")
        << TrackFactory([=] { return trackOf(t0, {meridianRun(2, t0, 10000, 0, 2, 47.0, 9.99 / d * 0.001)}); })
        << QVariantMap{{"distanceUp", 0.0}, {"ascent", 0.0}, {"movingDuration", 0}};
    // The altitude and time of a counted step reach back to the last counted point.
    QTest::newRow("short steps between counted ones")
        << TrackFactory([=] {
               auto *segment = meridianRun(2, t0, 10000, 0, 0);
               segment->points.append(new TrackPoint(47.0 + 0.001 + 4 / d * 0.001, 8.0, 3, t0 + 20000, 0, 0, 0, 0,
                                                     0, 0, 0, 0, 0, 0, 0, 0, 0, -1));
               segment->points.append(new TrackPoint(47.002, 8.0, 9, t0 + 30000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     0, 0, -1));
               return trackOf(t0, {segment});
           })
        << QVariantMap{{"pointCount", 4}, {"distanceUp", 2 * d}, {"ascent", 9.0}, {"movingDuration", 30000}};
    QTest::newRow("time running backwards adds nothing")
        << TrackFactory([=] {
               return trackOf(t0, {meridianRun(3, t0, 60000, 0, 0, 47.0, 0.001, [=](TrackPoint *p, int i) {
                                  if (i == 2)
                                      p->time = t0 + 30000;
                              })});
           })
        << QVariantMap{{"movingDuration", 60000}, {"distanceUp", 2 * d}};
    // Arithmetic means; heart rates of 0 are no reading; a frosty ride shows its temperatures.
    QTest::newRow("sensors")
        << TrackFactory([=] {
               return trackOf(t0, {meridianRun(4, t0, 10000, 0, 0, 47.0, 0.001, [](TrackPoint *p, int i) {
                                  p->watt = 100 * (i + 1);
                                  p->bpm = QVector<qint16>{0, 120, 140, 0}.at(i);
                                  p->cadence = 80 + 10 * i;
                                  p->temperature = QVector<float>{-5, -3, -4, -6}.at(i);
                                  p->lightintensity = 10 * (i + 1);
                                  p->humidity = 50 + 10 * i;
                                  p->airpressure = 1000 + 10 * i;
                                  p->heartbeats = i + 1;
                                  p->calories = 5;
                                  p->steps = 10;
                                  p->speed = QVector<float>{500, 70, 60, 45}.at(i);
                              })});
           })
        << QVariantMap{{"avgWatt", 250.0}, {"minWatt", 100.0}, {"maxWatt", 400.0}, {"avgBpm", 130},
                       {"minBpm", 120}, {"maxBpm", 140}, {"avgCadence", 95}, {"minCadence", 80},
                       {"maxCadence", 110}, {"avgTemperature", -4.5}, {"minTemperature", -6.0},
                       {"maxTemperature", -3.0}, {"avgLightIntensity", 25.0}, {"minLightIntensity", 10.0},
                       {"maxLightIntensity", 40.0}, {"avgHumidity", 65.0}, {"minHumidity", 50.0},
                       {"maxHumidity", 80.0}, {"avgAirPressure", 1015.0}, {"minAirPressure", 1000},
                       {"maxAirPressure", 1030}, {"totalHeartBeats", 10}, {"calories", 20}, {"steps", 40},
                       // The first point's speed is no counted step's.
                       {"maxSpeed", 70.0}};
    // Power and cadence take a segment's first point and the counted points.
    QTest::newRow("power of uncounted points")
        << TrackFactory([=] {
               return trackOf(t0, {meridianRun(3, t0, 1000, 0, 0, 47.0, 0.00001, [](TrackPoint *p, int i) {
                                  p->watt = 100 * (i + 1);
                              })});
           })
        << QVariantMap{{"avgWatt", 100.0}, {"minWatt", 100.0}, {"maxWatt", 300.0}};
    QTest::newRow("sensors absent")
        << TrackFactory([=] { return trackOf(t0, {meridianRun(4, t0, 10000, 0, 0)}); })
        << QVariantMap{{"avgTemperature", 0.0}, {"maxTemperature", 0.0}, {"minBpm", 0}, {"maxBpm", 0},
                       {"avgLightIntensity", 0.0}, {"maxAirPressure", 0}, {"minAirPressure", 0}};
    // The step from one segment to the next counts for nothing.
    QTest::newRow("two segments")
        << TrackFactory([=] {
               const auto power = [](float watt) { return [=](TrackPoint *p, int) { p->watt = watt; }; };
               return trackOf(t0, {meridianRun(3, t0, 60000, 100, 10, 47.0, 0.001, power(100)),
                                   new TrackSegment(),
                                   meridianRun(3, t0 + 3600000, 60000, 200, -10, 47.01, 0.001, power(300))});
           })
        << QVariantMap{{"pointCount", 6}, {"distanceUp", 2 * d}, {"distanceDown", 2 * d}, {"ascent", 20.0},
                       {"descent", 20.0}, {"duration", 240000}, {"movingDuration", 240000},
                       {"startTime", t0}, {"finishTime", t0 + 3600000 + 120000}, {"maxAltitude", 200.0},
                       {"minAltitude", 100.0}, {"avgWatt", 200.0}};
    QTest::newRow("no points")
        << TrackFactory([=] { return trackOf(5000, {new TrackSegment()}); })
        << QVariantMap{{"pointCount", 0}, {"finishTime", 0}, {"startTime", 5000}, {"distanceUp", 0.0},
                       {"duration", 0}, {"avgSpeed", 0.0}, {"maxAltitude", 0.0}, {"minAltitude", 0.0},
                       {"minWatt", 0.0}, {"maxWatt", 0.0}};
    QTest::newRow("speeds: 1000 m in 6 minutes")
        << TrackFactory([=] {
               return trackOf(t0, {meridianRun(2, t0, 360000, 0, 0, 47.0, 0.001 * 1000 / d)});
           })
        << QVariantMap{{"avgMovingSpeed", 10.0}, {"avgSpeed", 10.0}, {"maxSpeed", 10.0}};
}

void TestTrackStats::figures()
{
    QFETCH(TrackFactory, factory);
    QFETCH(QVariantMap, expected);
    std::unique_ptr<GpsTrack> track(factory());
    const auto stats = statsFor(track.get());
    compareProperties(stats.get(), expected);
}

void TestTrackStats::sectionRows()
{
    // 10 steps of 111.195 m: the ninth closes a section at 1000.76 m, the rest gets no row.
    std::unique_ptr<GpsTrack> track(trackOf(0, {meridianRun(11, 0, 60000, 100, 10, 47.0, 0.001, [](TrackPoint *p, int i) {
        p->speed = float(i);
    })}));
    const auto stats = statsFor(track.get());
    TrackSectionStatsModel *sections = stats->sections();
    QCOMPARE(sections->count(), 2);
    const TrackSection *header = sections->at(0);
    QVERIFY(header->isHeader());
    QCOMPARE(QStringList({header->col1(), header->col2(), header->col3(), header->col4(), header->col5(),
                          header->col6()}),
             QStringList({"Dist.", "Time", "Speed", "Max. Speed", "Alt. up", "Alt. down"}));
    const TrackSection *row = sections->at(1);
    QVERIFY(!row->isHeader());
    // 1.000755 km in 9 minutes: 6.67 km/h; fastest point 9 km/h.
    QCOMPARE(QStringList({row->col1(), row->col2(), row->col3(), row->col4(), row->col5(), row->col6()}),
             QStringList({"1.00 km", "00:09:00", "6.67km/h", "9.00km/h", "90.00m", "0.00m"}));

    GlobalSettings::getInstance()->set_mapUnit(MapUnitTypes::Imperial);
    stats->updateStats();
    GlobalSettings::getInstance()->set_mapUnit(MapUnitTypes::Metric);
    row = sections->at(1);
    QCOMPARE(row->col3(), QStringLiteral("4.15mi/h"));
    QCOMPARE(row->col5(), QStringLiteral("295.28ft"));
}

void TestTrackStats::sectionsRunOnAcrossSegments()
{
    // 11 steps per segment: a section closes after step 9 of the first and
    // step 7 of the second; the last 4 steps (445 m) get no row.
    std::unique_ptr<GpsTrack> track(
        trackOf(0, {meridianRun(12, 0, 10000, 0, 0), meridianRun(12, 500000, 10000, 0, 0, 48.0)}));
    const auto stats = statsFor(track.get());
    QCOMPARE(stats->sections()->count(), 3);
    QCOMPARE(stats->sections()->at(1)->col1(), QStringLiteral("1.00 km"));
    QCOMPARE(stats->sections()->at(2)->col1(), QStringLiteral("2.00 km"));
    QCOMPARE(stats->sections()->at(2)->col2(), QStringLiteral("00:03:00"));
}

void TestTrackStats::storedTrackIsUnloadedAfterwards()
{
    // Written and read back by the application's own storage, as the map
    // handler fills a track that is not open for its statistics.
    QTemporaryDir folder;
    DatabaseManager database(folder.path());
    std::unique_ptr<GpsTrack> written(trackOf(1000, {meridianRun(11, 1000, 60000, 100, 10)}));
    QVERIFY(database.fullAddTrack(written.get()));

    GpsTrack stored(1000, QStringLiteral("stored"));
    stored.set_dbRowId(written->dbRowId());
    QVERIFY(database.fillTrack(&stored));
    stored.update_requiresUnload(true);
    QCOMPARE(stored.segments.size(), 1);
    const auto stats = statsFor(&stored);
    compareProperties(stats.get(), {{"pointCount", 11}, {"distanceUp", 10 * meridianStep}, {"ascent", 100.0},
                                    {"movingDuration", 600000}, {"maxAltitude", 200.0}});
    QVERIFY(stored.segments.isEmpty());
    QVERIFY(!stored.requiresUnload());
}

void TestTrackStats::walkMatchesGeodesicSum_data()
{
    QTest::addColumn<double>("stepMetres");
    QTest::newRow("walk, 1.4 m a second") << 1.4;
    QTest::newRow("bicycle, 5 m a second") << 5.0;
}

void TestTrackStats::walkMatchesGeodesicSum()
{
    // A winding street walk of 30 minutes; GeographicLib's GeodSolve sums the
    // geodesic lengths of every step on the WGS 84 ellipsoid.
    QFETCH(double, stepMetres);
    const QString geodSolve = QStandardPaths::findExecutable(QStringLiteral("GeodSolve"));
    if (geodSolve.isEmpty())
        QSKIP("GeodSolve (geographiclib-tools) is not installed");
    auto *segment = new TrackSegment();
    QGeoCoordinate position(48.2, 16.37);
    double heading = 20;
    QByteArray geodInput;
    for (int i = 0; i < 1800; ++i) {
        segment->points.append(new TrackPoint(position.latitude(), position.longitude(), 0, i * 1000LL, 0, 0, 0,
                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1));
        heading += 25 * std::sin(i / 40.0) * 0.1 + ((i / 300) % 2 ? 0.6 : -0.4);
        const QGeoCoordinate next = position.atDistanceAndAzimuth(stepMetres, heading);
        if (i < 1799)
            geodInput += QByteArray::number(position.latitude(), 'f', 10) + ' '
                + QByteArray::number(position.longitude(), 'f', 10) + ' '
                + QByteArray::number(next.latitude(), 'f', 10) + ' '
                + QByteArray::number(next.longitude(), 'f', 10) + '\n';
        position = next;
    }
    QProcess geod;
    geod.start(geodSolve, {QStringLiteral("-i")});
    QVERIFY(geod.waitForStarted());
    geod.write(geodInput);
    geod.closeWriteChannel();
    QVERIFY(geod.waitForFinished(30000));
    double geodesicSum = 0;
    int lines = 0;
    for (const QByteArray &line : geod.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 3) {
            geodesicSum += fields.at(2).toDouble();
            ++lines;
        }
    }
    QCOMPARE(lines, 1799);

    std::unique_ptr<GpsTrack> track(trackOf(0, {segment}));
    const auto stats = statsFor(track.get());
    const double counted = stats->distanceUp() + stats->distanceDown();
    QVERIFY2(std::fabs(counted - geodesicSum) <= 0.01 * geodesicSum,
             qPrintable(QStringLiteral("counted %1 m, geodesic %2 m").arg(counted).arg(geodesicSum)));
}

void TestTrackStats::withoutTrackComputesNothing()
{
    // As QML makes it: no units handler, no track.
    TrackStatsObject fromQml;
    QSignalSpy updated(&fromQml, &TrackStatsObject::statsUpdated);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no track"));
    fromQml.updateStats();
    QCOMPARE(updated.count(), 0);
    QCOMPARE(fromQml.sections()->count(), 0);

    // A track destroyed under the statistics.
    auto *track = trackOf(0, {meridianRun(3, 0, 1000, 0, 0)});
    TrackStatsObject stats(m_units.get(), track);
    delete track;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no track"));
    stats.updateStats();
    QCOMPARE(stats.pointCount(), 0);
}

void TestTrackStats::rerunRebuildsSections()
{
    std::unique_ptr<GpsTrack> track(trackOf(0, {meridianRun(25, 0, 10000, 0, 0)}));
    const auto stats = statsFor(track.get());
    QCOMPARE(stats->sections()->count(), 3);
    QSignalSpy distance(stats.get(), &TrackStatsObject::distanceUpChanged);
    stats->updateStats();
    QCOMPARE(stats->sections()->count(), 3);
    QCOMPARE(distance.count(), 0);
}

QTEST_GUILESS_MAIN(TestTrackStats)
#include "tst_trackstats.moc"
