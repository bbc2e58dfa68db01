/*
 * Compares the figures of TrackStatsObject with values worked out by other means: by hand for
 * small made-up tracks, and by GeodSolve and gpsbabel for longer walks. Rows carry factories, so
 * each run builds a track of its own; statsFor() computes its statistics and hands them back for
 * comparison. The tests share a units handler made in initTestCase() and a folder for files that
 * the factories write and read. The section table is checked as well, along with tracks loaded
 * from GPX, KML and the database, and the cases of no track and of a second run.
 */
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "GpsbabelListing.h"
#include "SettingsTestSupport.h"
#include "TrackFileTestSupport.h"
#include "TrackStatsTestSupport.h"

#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <MapUnitsHandler.h>
#include <TrackStatsObject.h>

#include <QDateTime>
#include <QDir>
#include <QGeoCoordinate>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <memory>

using namespace TrackStatsTestSupport;

// Needed for the factory column of the tables. Storing a function instead of a track lets the test
// that runs the row create the track and own it.
Q_DECLARE_METATYPE(std::function<GpsTrack *()>)

using TrackFactory = std::function<GpsTrack *()>;


namespace {

/// One point of the walk of figuresOfTrackFiles(): where, when and how high.
struct WalkPoint
{
    // Time is in milliseconds since 1970, altitude in metres.
    QGeoCoordinate position;
    qint64 time;
    float altitude;
};

/**
 * A walk of two segments, an hour's rest between them: steps of 15 to 45 m
 * taken in 7 to 19 s, up and down a few hills, every step long enough to
 * count.
 */
QVector<QVector<WalkPoint>> walk()
{
    // Nothing here is random: the function is called anew for the GPX file, for the step lengths
    // and for the expected figures, and these must speak of the same points.
    QVector<QVector<WalkPoint>> segments;
    QGeoCoordinate position(46.95, 7.44);
    qint64 time = 1717228800000; // 2024-06-01T08:00:00Z
    double heading = 30;
    // 140 and 90 points make 139 and 89 steps, 228 in all.
    for (const int count : {140, 90}) {
        QVector<WalkPoint> points;
        for (int i = 0; i < count; ++i) {
            // Quarter metres, which the files' two decimals hold exactly.
            points.append({position, time, float(std::round((540 + 35 * std::sin(i / 13.0) + (i % 7)) * 4) / 4)});
            // The heading swings slowly, so the walk bends like a real one instead of following a
            // straight line.
            heading += 12 * std::sin(i / 9.0);
            // Length and duration of a step follow different cycles, of 31 and 13 steps, so the
            // speed varies: step 0 is 15 m in 7 s, step 1 is 22 m in 12 s, step 3 is 36 m in 9 s.
            // The shortest step still lies above the 10 m from which the statistics count one.
            position = position.atDistanceAndAzimuth(15 + (i * 7) % 31, heading);
            time += 1000 * (7 + (i * 5) % 13);
        }
        segments.append(points);
        // The next segment starts aside from the last one and an hour later. A computation that
        // wrongly joined the segments would show it in distance and duration.
        position = position.atDistanceAndAzimuth(60, heading + 90);
        time += 3600000;
    }
    return segments;
}

/// The walk as a GPX file without speeds, written by hand.
QByteArray walkGpx()
{
    QByteArray body = "<trk><name>Walk</name>";
    for (const QVector<WalkPoint> &segment : walk()) {
        body += "<trkseg>";
        for (const WalkPoint &point : segment) {
            // Eight decimals of a degree resolve about a millimetre, so writing the positions as
            // text does not disturb the distances. The times fall on whole seconds, which ISODate
            // keeps in full.
            body += "<trkpt lat=\"" + QByteArray::number(point.position.latitude(), 'f', 8) + "\" lon=\""
                + QByteArray::number(point.position.longitude(), 'f', 8) + "\"><ele>"
                + QByteArray::number(point.altitude, 'f', 2) + "</ele><time>"
                + QDateTime::fromMSecsSinceEpoch(point.time, Qt::UTC).toString(Qt::ISODate).toUtf8()
                + "</time></trkpt>\n";
        }
        body += "</trkseg>";
    }
    return TrackFileTestSupport::gpx(body + "</trk>");
}

/// The speed, in km/h, that a receiver reports at the @p i-th point: faster
/// than any step of the walk (at most 45 m in 7 s, 23.1 km/h).
float receiverSpeed(int i)
{
    // The result lies between 25 and 30 km/h. A maximum speed in that range must therefore come
    // from the recorded values, and one below 23.1 km/h from the steps.
    return float(25 + 5 * std::fabs(std::sin(i / 5.0)));
}

/// GeodSolve's lengths, on the WGS 84 ellipsoid, of the walk's steps, segment by segment.
QVector<QVector<double>> geodesicStepLengths()
{
    // Expects GeodSolve to be installed; figuresOfTrackFiles_data() skips itself before calling
    // this if it is not.
    QByteArray input;
    // One input line per step holds latitude and longitude of both its ends. The way from one
    // segment to the next gets no line, as it is no step.
    for (const QVector<WalkPoint> &segment : walk()) {
        for (int i = 1; i < segment.size(); ++i) {
            for (const QGeoCoordinate &end : {segment.at(i - 1).position, segment.at(i).position})
                input += QByteArray::number(end.latitude(), 'f', 10) + ' '
                    + QByteArray::number(end.longitude(), 'f', 10) + ' ';
            input += '\n';
        }
    }
    const TrackFileTestSupport::Run geod = TrackFileTestSupport::run(
        QStandardPaths::findExecutable(QStringLiteral("GeodSolve")), {QStringLiteral("-i")}, input);
    // With -i GeodSolve answers each line with two azimuths and the length in metres, so the third
    // field is taken. The empty piece after the last line break has a single field and is passed
    // over.
    QList<double> lengths;
    for (const QByteArray &line : geod.output.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 3)
            lengths.append(fields.at(2).toDouble());
    }
    QVector<QVector<double>> perSegment;
    // The flat list is dealt out again in the order of the input: 139 lengths for the first
    // segment, 89 for the second.
    for (const QVector<WalkPoint> &segment : walk()) {
        QVector<double> steps;
        // takeFirst() must not be called on an empty list. If GeodSolve returned too little, the
        // steps come out short, and the size check in figuresOfTrackFiles_data() reports it.
        for (int i = 1; i < segment.size() && !lengths.isEmpty(); ++i)
            steps.append(lengths.takeFirst());
        perSegment.append(steps);
    }
    return perSegment;
}

} // namespace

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
    void figuresOfTrackFiles_data();
    void figuresOfTrackFiles();
    void withoutTrackComputesNothing();
    void rerunRebuildsSections();

private:
    // Returns the finished statistics of a track, which stays the caller's. The callers declare
    // the track before the statistics, so it is destroyed after them.
    std::unique_ptr<TrackStatsObject> statsFor(GpsTrack *track);

    QTemporaryDir m_home;
    // Holds walk.gpx, walk.kml and the recorded database. It is a member because the factories run
    // after the function that defined them has returned and still need the files.
    QTemporaryDir m_files;
    // The statistics objects receive a plain pointer to this handler, so it has to outlive them.
    std::unique_ptr<MapUnitsHandler> m_units;
};

void TestTrackStats::initTestCase()
{
    // Comes before the settings are first fetched by this class, so that they are met in the
    // isolated folders.
    QVERIFY(isolateUserFolders(m_home));
    m_units = std::make_unique<MapUnitsHandler>(GlobalSettings::getInstance());
}

std::unique_ptr<TrackStatsObject> TestTrackStats::statsFor(GpsTrack *track)
{
    auto stats = std::make_unique<TrackStatsObject>(m_units.get(), track);
    // The spy must be connected before updateStats(), or the signal would be missed.
    QSignalSpy updated(stats.get(), &TrackStatsObject::statsUpdated);
    stats->updateStats();
    // The count is read straight after the call, so the work has to be finished when updateStats()
    // returns. The check sits in a lambda because QCOMPARE ends a failed function with a plain
    // return, which one that returns a value does not allow.
    CHECKED_OR_RETURN({}, [&] { QCOMPARE(updated.count(), 1); }());
    return stats;
}

void TestTrackStats::figures_data()
{
    QTest::addColumn<TrackFactory>("factory");
    QTest::addColumn<QVariantMap>("expected");
    // The length of 0.001 degrees along a meridian, about 111.195 m. meridianRun(11, t0, 60000,
    // 100, 10) gives 11 points, one a minute, from 100 m upwards by 10 m each. A slope is the
    // height over the length of the sloping step: 10 / sqrt(d * d + 100) is about 0.0896, and it
    // is positive downhill as well.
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
    // A step without change of height goes to the upward side: both its length and its time count
    // there, though the ascent remains 0. Upward and downward distance thus add up to the whole.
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
               // Latitude shifts by 0, 0.00002 or 0.00004 degrees, at most 4.4 m. Altitude runs
               // from 300 to 304 m, and these extremes are still reported, since they consider
               // uncounted points too.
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
    // One centimetre under the threshold takes away the distance, the climb and the moving time
    // together.
    QTest::newRow("step of 9.99 m")
        << TrackFactory([=] { return trackOf(t0, {meridianRun(2, t0, 10000, 0, 2, 47.0, 9.99 / d * 0.001)}); })
        << QVariantMap{{"distanceUp", 0.0}, {"ascent", 0.0}, {"movingDuration", 0}};
    // The altitude and time of a counted step reach back to the last counted point.
    QTest::newRow("short steps between counted ones")
        << TrackFactory([=] {
               // The third point lies only 4 m beyond the second and is not counted. The fourth is
               // therefore measured from the second: 9 m up in 20 s, which with the first 10 s
               // makes 30 s. Measured from the third point it would be 6 m up and 20 s altogether.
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
               // The times are 0, 60 and 30 s. The second step would take -30 s, which must not be
               // deducted from the first 60 s, while its distance counts as usual.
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
                                  // Only 120 and 140 enter the mean of 130 and the minimum of 120.
                                  // With the zeros the mean would be 65.
                                  p->bpm = QVector<qint16>{0, 120, 140, 0}.at(i);
                                  p->cadence = 80 + 10 * i;
                                  // The maximum of -3 shows that the search for extremes does not
                                  // start from 0, which would win over temperatures that are all
                                  // below freezing.
                                  p->temperature = QVector<float>{-5, -3, -4, -6}.at(i);
                                  p->lightintensity = 10 * (i + 1);
                                  p->humidity = 50 + 10 * i;
                                  p->airpressure = 1000 + 10 * i;
                                  p->heartbeats = i + 1;
                                  p->calories = 5;
                                  p->steps = 10;
                                  // Recorded speeds take precedence: a step of 111.195 m in 10 s
                                  // is about 40 km/h, but the 70 recorded at the second point is
                                  // reported. The 500 belongs to the first point, which ends no
                                  // step.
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
               // The points are about 1.1 m apart, so just the first enters the mean, 100 W. The
               // maximum of 300 W comes from the last, because extremes do not depend on a point
               // being counted.
               return trackOf(t0, {meridianRun(3, t0, 1000, 0, 0, 47.0, 0.00001, [](TrackPoint *p, int i) {
                                  p->watt = 100 * (i + 1);
                              })});
           })
        << QVariantMap{{"avgWatt", 100.0}, {"minWatt", 100.0}, {"maxWatt", 300.0}};
    // Sensors without readings show 0 for minimum and maximum, not the starting values of the
    // search.
    QTest::newRow("sensors absent")
        << TrackFactory([=] { return trackOf(t0, {meridianRun(4, t0, 10000, 0, 0)}); })
        << QVariantMap{{"avgTemperature", 0.0}, {"maxTemperature", 0.0}, {"minBpm", 0}, {"maxBpm", 0},
                       {"avgLightIntensity", 0.0}, {"maxAirPressure", 0}, {"minAirPressure", 0}};
    // The step from one segment to the next counts for nothing.
    QTest::newRow("two segments")
        << TrackFactory([=] {
               // Gives the points of a segment one power value. The inner lambda captures it by
               // copy, as the parameter is gone by the time meridianRun() calls it. Three points
               // of 100 W and three of 300 W make the mean of 200 W.
               const auto power = [](float watt) { return [=](TrackPoint *p, int) { p->watt = watt; }; };
               // The empty segment in the middle must neither stop the computation nor disturb it.
               // The hour between the others is left out of both durations, four steps of 60 s
               // giving 240000 ms, while finishTime is still that of the last point.
               return trackOf(t0, {meridianRun(3, t0, 60000, 100, 10, 47.0, 0.001, power(100)),
                                   new TrackSegment(),
                                   meridianRun(3, t0 + 3600000, 60000, 200, -10, 47.01, 0.001, power(300))});
           })
        << QVariantMap{{"pointCount", 6}, {"distanceUp", 2 * d}, {"distanceDown", 2 * d}, {"ascent", 20.0},
                       {"descent", 20.0}, {"duration", 240000}, {"movingDuration", 240000},
                       {"startTime", t0}, {"finishTime", t0 + 3600000 + 120000}, {"maxAltitude", 200.0},
                       {"minAltitude", 100.0}, {"avgWatt", 200.0}};
    // Without points the start falls back to the track's own time, 5000, and the altitudes are 0
    // instead of the starting values of the search.
    QTest::newRow("no points")
        << TrackFactory([=] { return trackOf(5000, {new TrackSegment()}); })
        << QVariantMap{{"pointCount", 0}, {"finishTime", 0}, {"startTime", 5000}, {"distanceUp", 0.0},
                       {"duration", 0}, {"avgSpeed", 0.0}, {"maxAltitude", 0.0}, {"minAltitude", 0.0},
                       {"minWatt", 0.0}, {"maxWatt", 0.0}};
    // 1000 m in 360000 ms are 1 km in a tenth of an hour, 10 km/h.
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
    // The factory hands over ownership of a new track.
    std::unique_ptr<GpsTrack> track(factory());
    CHECKED_INIT(const auto stats, statsFor(track.get()));
    // Rows name just the figures they are about, so what a row leaves out is not checked by it.
    compareProperties(stats.get(), expected);
}

void TestTrackStats::sectionRows()
{
    // 10 steps of 111.195 m: the ninth closes a section at 1000.76 m, the rest gets no row.
    std::unique_ptr<GpsTrack> track(trackOf(0, {meridianRun(11, 0, 60000, 100, 10, 47.0, 0.001, [](TrackPoint *p, int i) {
        // The speed of each point is its index, which makes the fastest point of a section easy to
        // tell: the ninth step ends at point 9. The tenth step gets no row, so its 10 km/h must
        // not show up.
        p->speed = float(i);
    })}));
    CHECKED_INIT(const auto stats, statsFor(track.get()));
    TrackSectionStatsModel *sections = stats->sections();
    // The header is a row of the model too, so one full kilometre gives a count of 2.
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

    // The texts are made while the statistics are computed, so changing the unit takes effect with
    // the next updateStats().
    GlobalSettings::getInstance()->set_mapUnit(MapUnitTypes::Imperial);
    stats->updateStats();
    // Set back before the comparisons: a failed one leaves the function at once, and the later
    // tests would otherwise run with imperial units. The finished texts keep the units they were
    // made with.
    GlobalSettings::getInstance()->set_mapUnit(MapUnitTypes::Metric);
    // The second run has rebuilt the rows, so the old pointer must not be used any more.
    row = sections->at(1);
    // 6.67 km/h are 4.15 mi/h, and 90 m are 295.28 ft.
    QCOMPARE(row->col3(), QStringLiteral("4.15mi/h"));
    QCOMPARE(row->col5(), QStringLiteral("295.28ft"));
}

void TestTrackStats::sectionsRunOnAcrossSegments()
{
    // 11 steps per segment: a section closes after step 9 of the first and
    // step 7 of the second; the last 4 steps (445 m) get no row.
    std::unique_ptr<GpsTrack> track(
        trackOf(0, {meridianRun(12, 0, 10000, 0, 0), meridianRun(12, 500000, 10000, 0, 0, 48.0)}));
    CHECKED_INIT(const auto stats, statsFor(track.get()));
    // The second section takes steps 10 and 11 of the first segment and 7 of the second, nine
    // again. The segments lie about 110 km apart, which would add many more rows if the gap
    // counted.
    QCOMPARE(stats->sections()->count(), 3);
    QCOMPARE(stats->sections()->at(1)->col1(), QStringLiteral("1.00 km"));
    QCOMPARE(stats->sections()->at(2)->col1(), QStringLiteral("2.00 km"));
    // Distance and time in the table run from the start of the track, not of the section: 18
    // counted steps of 10 s are 3 minutes, without the pause between the segments.
    QCOMPARE(stats->sections()->at(2)->col2(), QStringLiteral("00:03:00"));
}

void TestTrackStats::storedTrackIsUnloadedAfterwards()
{
    // Written and read back by the application's own storage, as the map
    // handler fills a track that is not open for its statistics.
    QTemporaryDir folder;
    // Declared after its folder, so that the database is destroyed first and the folder can then
    // be removed.
    DatabaseManager database(folder.path());
    std::unique_ptr<GpsTrack> written(trackOf(1000, {meridianRun(11, 1000, 60000, 100, 10)}));
    QVERIFY(database.fullAddTrack(written.get()));

    GpsTrack stored(1000, QStringLiteral("stored"));
    // The row id, known once the track has been added, is the link by which fillTrack() finds the
    // points; nothing else of the written track is passed on.
    stored.set_dbRowId(written->dbRowId());
    QVERIFY(database.fillTrack(&stored));
    // Marks the points as loaded for the statistics alone, so that updateStats() drops them when
    // it is done.
    stored.update_requiresUnload(true);
    QCOMPARE(stored.segments.size(), 1);
    CHECKED_INIT(const auto stats, statsFor(&stored));
    // Read after the points are gone: the figures must live in the statistics object and not
    // depend on the track still being loaded.
    CHECKED(compareProperties(stats.get(), {{"pointCount", 11}, {"distanceUp", 10 * meridianStep}, {"ascent", 100.0},
                                    {"movingDuration", 600000}, {"maxAltitude", 200.0}}));
    QVERIFY(stored.segments.isEmpty());
    // The flag must be cleared along with the points, or the next load would be taken for a
    // temporary one too.
    QVERIFY(!stored.requiresUnload());
}

void TestTrackStats::walkMatchesGeodesicSum_data()
{
    // One point is made per second, so the length of a step in metres is also the speed in metres
    // per second.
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
    // Single steps are below the 10 m threshold in both rows. The statistics have to gather
    // several of them, eight at 1.4 m making 11.2 m, and must lose hardly anything of the way by
    // it.
    auto *segment = new TrackSegment();
    QGeoCoordinate position(48.2, 16.37);
    double heading = 20;
    QByteArray geodInput;
    for (int i = 0; i < 1800; ++i) {
        segment->points.append(new TrackPoint(position.latitude(), position.longitude(), 0, i * 1000LL, 0, 0, 0,
                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1));
        // A slow swing is laid over a drift that changes sides after each 300 points, so the path
        // bends both ways.
        heading += 25 * std::sin(i / 40.0) * 0.1 + ((i / 300) % 2 ? 0.6 : -0.4);
        const QGeoCoordinate next = position.atDistanceAndAzimuth(stepMetres, heading);
        // 1800 points have 1799 steps between them; the last point has no successor in the track.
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
    // Tells GeodSolve that the input is complete. Without it the program would go on waiting for
    // lines, and waitForFinished() would run into its timeout.
    geod.closeWriteChannel();
    QVERIFY(geod.waitForFinished(BusyMachine::TimeoutMs));
    double geodesicSum = 0;
    int lines = 0;
    for (const QByteArray &line : geod.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 3) {
            geodesicSum += fields.at(2).toDouble();
            ++lines;
        }
    }
    // Guards the sum: lines lost or refused would shorten it unnoticed and make the comparison
    // below meaningless.
    QCOMPARE(lines, 1799);

    std::unique_ptr<GpsTrack> track(trackOf(0, {segment}));
    CHECKED_INIT(const auto stats, statsFor(track.get()));
    // The track is level, so its steps count as upward; adding both sides keeps the check
    // independent of that rule.
    const double counted = stats->distanceUp() + stats->distanceDown();
    // The allowance of 1 % covers two differences: counted steps cut the corners between the
    // points they skip, and GeodSolve measures on an ellipsoid. For 1799 steps of 1.4 m, about
    // 2519 m, it comes to some 25 m.
    QVERIFY2(std::fabs(counted - geodesicSum) <= 0.01 * geodesicSum,
             qPrintable(QStringLiteral("counted %1 m, geodesic %2 m").arg(counted).arg(geodesicSum)));
}

void TestTrackStats::figuresOfTrackFiles_data()
{
    // The figures come from the walk itself, GeodSolve's geodesic step
    // lengths and gpsbabel's speeds between the points of the GPX file.
    if (QStandardPaths::findExecutable(QStringLiteral("GeodSolve")).isEmpty())
        QSKIP("GeodSolve (geographiclib-tools) is not installed");
    QTest::addColumn<TrackFactory>("factory");
    // Tells whether the statistics should find real times in the track, to be compared with
    // hasTimes().
    QTest::addColumn<bool>("timed");
    QTest::addColumn<QVariantMap>("expected");
    // Figures that rest on distances, which GeodSolve and gpsbabel measure on
    // other earth models than the statistics: within 1 %.
    QTest::addColumn<QVariantMap>("near");

    // The expected figures are gathered from the walk itself in the loop below, without the
    // statistics or a file reader taking part.
    const QVector<QVector<WalkPoint>> segments = walk();
    const QVector<QVector<double>> steps = geodesicStepLengths();
    QCOMPARE(steps.size(), segments.size());
    double distance = 0;
    double ascent = 0;
    double descent = 0;
    qint64 duration = 0;
    float lowest = std::numeric_limits<float>::max();
    // lowest(), not min(), which for float is the smallest positive number and would hide
    // altitudes below sea level.
    float highest = std::numeric_limits<float>::lowest();
    float fastestReported = 0;
    int pointCount = 0;
    for (int s = 0; s < segments.size(); ++s) {
        const QVector<WalkPoint> &points = segments.at(s);
        QCOMPARE(steps.at(s).size(), points.size() - 1);
        // Summed segment by segment, so the rest between them stays out.
        duration += points.last().time - points.first().time;
        for (int i = 0; i < points.size(); ++i) {
            lowest = std::min(lowest, points.at(i).altitude);
            highest = std::max(highest, points.at(i).altitude);
            // The index runs on through both segments and is advanced before the first point is
            // skipped. The recorded track below counts in the same way, so a point has the same
            // speed in both places.
            const float reported = receiverSpeed(pointCount++);
            // The first point of a segment ends no step.
            if (i == 0)
                continue;
            fastestReported = std::max(fastestReported, reported);
            distance += steps.at(s).at(i - 1);
            // Altitudes in quarter metres have an exact binary form, so the sums of ascent and
            // descent are exact as well. A level step would go to the ascent, as in the
            // statistics.
            const double climb = double(points.at(i).altitude) - double(points.at(i - 1).altitude);
            (climb >= 0 ? ascent : descent) += std::fabs(climb);
        }
    }

    const QString gpxPath = m_files.filePath(QStringLiteral("walk.gpx"));
    QFile gpxFile(gpxPath);
    QVERIFY(gpxFile.open(QIODevice::WriteOnly));
    gpxFile.write(walkGpx());
    // Closing writes out what is buffered; gpsbabel opens the file next.
    gpxFile.close();
    // gpsbabel's speed of each point over the step before it, in m/s; the
    // first point of the second segment follows the rest and is slow.
    double fastestStep = 0;
    // The track filter with its speed option makes gpsbabel work out a speed for points that have
    // none in the file.
    const QVector<GpsbabelListing::Row> listed =
        GpsbabelListing::listing(QStringLiteral("gpx"), gpxPath, QStringLiteral("-t"),
                                 {QStringLiteral("-x"), QStringLiteral("track,speed")});
    QCOMPARE(listed.size(), pointCount);
    // gpsbabel's metres per second become km/h by the factor 3.6.
    for (const GpsbabelListing::Row &row : listed)
        fastestStep = std::max(fastestStep, row.value(QStringLiteral("Speed")).toDouble() * 3.6);
    // A missing or empty speed column would read as 0, and the maximum expected of the GPX track
    // would be worthless.
    QVERIFY(fastestStep > 5);

    // These figures need no times and hold for the KML track too.
    const QVariantMap shape{{"pointCount", pointCount}, {"ascent", ascent}, {"descent", descent},
                            {"minAltitude", double(lowest)}, {"maxAltitude", double(highest)}};
    QVariantMap timedFigures = shape;
    timedFigures.insert({{"duration", duration}, {"movingDuration", duration},
                         {"startTime", segments.first().first().time}, {"finishTime", segments.last().last().time}});
    // One value serves for both average speeds, because each step of the walk is long enough to
    // count and moving time therefore equals duration.
    const double pace = distance / 1000 / (duration / 3600000.0);
    const QVariantMap timedNear{{"distance", distance}, {"avgSpeed", pace}, {"avgMovingSpeed", pace}};
    // Points without speeds of their own: the fastest step.
    QVariantMap gpxNear = timedNear;
    // The fastest step is compared with tolerance, as gpsbabel works from its own distances.
    gpxNear.insert("maxSpeed", fastestStep);
    // The receiver's own speeds count where the points carry them.
    QVariantMap recordedFigures = timedFigures;
    // This one belongs to the exact figures: the value is only stored and read back, not computed
    // from a distance.
    recordedFigures.insert("maxSpeed", double(fastestReported));
    QVariantMap untimedFigures = shape;
    untimedFigures.insert({{"duration", 0}, {"movingDuration", 0}, {"ascentTime", 0}, {"descentTime", 0},
                           {"avgSpeed", 0.0}, {"avgMovingSpeed", 0.0}, {"maxSpeed", 0.0}});
    const QVariantMap untimedNear{{"distance", distance}};

    // The path is captured by value, since the factory runs long after this function has returned.
    // release() passes the track on to the test, or null if loading failed, which the test checks.
    QTest::newRow("GPX without speeds") << TrackFactory([gpxPath] {
        return TrackFileTestSupport::loadFile(gpxPath).track.release();
    }) << true << timedFigures << gpxNear;
    // Written by our KML writer, read back: its points get stand-in times.
    const QString kmlPath = m_files.filePath(QStringLiteral("walk.kml"));
    QTest::newRow("KML without times") << TrackFactory([gpxPath, kmlPath] {
        const std::unique_ptr<GpsTrack> read(TrackFileTestSupport::loadFile(gpxPath).track.release());
        KMLTrackReader writer;
        QFile file(kmlPath);
        // A failure to read, open or write yields null here and is reported by the test that runs
        // the row.
        if (!read || !file.open(QIODevice::WriteOnly) || !writer.saveTrack(&file, read.get()))
            return static_cast<GpsTrack *>(nullptr);
        // The file has to be complete on disk before it is read again.
        file.close();
        return TrackFileTestSupport::loadFile(kmlPath).track.release();
    }) << false << untimedFigures << untimedNear;
    // As the location manager records: the receiver's speed in km/h with each
    // point; stored and read back from the database.
    const QString databaseFolder = m_files.filePath(QStringLiteral("recorded"));
    QTest::newRow("recorded track") << TrackFactory([segments, databaseFolder] {
        // Creates the folder before the database is opened in it.
        QDir().mkpath(databaseFolder);
        DatabaseManager database(databaseFolder);
        std::unique_ptr<GpsTrack> recorded(new GpsTrack(segments.first().first().time, QStringLiteral("Recorded")));
        // Counts across both segments, to match the index used for the expected maximum.
        int index = 0;
        for (const QVector<WalkPoint> &points : segments) {
            auto *segment = new TrackSegment();
            for (const WalkPoint &point : points)
                segment->points.append(new TrackPoint(point.position.latitude(), point.position.longitude(),
                                                      point.altitude, point.time, receiverSpeed(index++), 0, 0, 0,
                                                      0, 0, 0, 0, 0, 0, 0, 0, 0, -1));
            recorded->segments.append(segment);
        }
        if (!database.fullAddTrack(recorded.get()))
            return static_cast<GpsTrack *>(nullptr);
        // A fresh track that shares only time, name and row id with the recorded one, so points
        // and speeds can come from nowhere but the database. The test takes ownership of it.
        auto *stored = new GpsTrack(recorded->time(), recorded->name());
        stored->set_dbRowId(recorded->dbRowId());
        if (!database.fillTrack(stored)) {
            delete stored;
            return static_cast<GpsTrack *>(nullptr);
        }
        return stored;
    }) << true << recordedFigures << timedNear;
    // The section checks need several full kilometres. With steps of 30 m on average, 228 of them
    // make about 6.8 km.
    QVERIFY(distance > 3000);
}

void TestTrackStats::figuresOfTrackFiles()
{
    QFETCH(TrackFactory, factory);
    QFETCH(bool, timed);
    QFETCH(QVariantMap, expected);
    QFETCH(QVariantMap, near);
    std::unique_ptr<GpsTrack> track(factory());
    // A factory returns null when a file or the database failed, and statsFor() needs a track.
    QVERIFY(track);
    CHECKED_INIT(const auto stats, statsFor(track.get()));
    QCOMPARE(stats->hasTimes(), timed);
    CHECKED(compareProperties(stats.get(), expected));
    const double counted = stats->distanceUp() + stats->distanceDown();
    for (auto it = near.cbegin(); it != near.cend(); ++it) {
        // "distance" is no property of the statistics but the tables' name for the sum of both
        // directions; the remaining keys are read as properties.
        const double got = it.key() == QLatin1String("distance") ? counted
                                                                  : stats->property(qPrintable(it.key())).toDouble();
        const double want = it.value().toDouble();
        QVERIFY2(std::fabs(got - want) <= 0.01 * want,
                 qPrintable(QStringLiteral("%1: %2, expected %3").arg(it.key()).arg(got).arg(want)));
    }
    // Without real times the start is that of the track itself, not the time of a point.
    if (!timed)
        QCOMPARE(stats->startTime(), track->time());

    // One row per full kilometre; its time and speeds only where there are times.
    TrackSectionStatsModel *sections = stats->sections();
    // The header and one row per kilometre completed. The statistics' own distance is used, since
    // GeodSolve's may differ by up to 1 % and fall on the other side of a full kilometre.
    QCOMPARE(sections->count(), 1 + int(counted / 1000));
    for (int row = 1; row < sections->count(); ++row) {
        const TrackSection *section = sections->at(row);
        const QStringList timeAndSpeeds{section->col2(), section->col3(), section->col4()};
        if (timed) {
            // A dash stands for a figure that cannot be given for lack of times; the timed tracks
            // must not show one.
            QVERIFY2(!timeAndSpeeds.contains(QStringLiteral("-")), qPrintable(timeAndSpeeds.join(' ')));
            QVERIFY2(section->col4() != QStringLiteral("0.00km/h"), qPrintable(section->col4()));
        } else {
            QCOMPARE(timeAndSpeeds, QStringList({"-", "-", "-"}));
        }
        QVERIFY(section->col1().endsWith(QLatin1String(" km")));
    }
}

void TestTrackStats::withoutTrackComputesNothing()
{
    // As QML makes it: no units handler, no track.
    TrackStatsObject fromQml;
    // The spy shows that nothing is announced when there is nothing to compute; the model stays
    // without even a header row.
    QSignalSpy updated(&fromQml, &TrackStatsObject::statsUpdated);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no track"));
    fromQml.updateStats();
    QCOMPARE(updated.count(), 0);
    QCOMPARE(fromQml.sections()->count(), 0);

    // A track destroyed under the statistics.
    auto *track = trackOf(0, {meridianRun(3, 0, 1000, 0, 0)});
    // The statistics do not own the track and must notice that it has gone, instead of following
    // the old pointer.
    TrackStatsObject stats(m_units.get(), track);
    delete track;
    // Each ignoreMessage() covers one message, so the second warning has to be announced anew.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no track"));
    stats.updateStats();
    QCOMPARE(stats.pointCount(), 0);
}

void TestTrackStats::rerunRebuildsSections()
{
    std::unique_ptr<GpsTrack> track(trackOf(0, {meridianRun(25, 0, 10000, 0, 0)}));
    CHECKED_INIT(const auto stats, statsFor(track.get()));
    // 24 steps of 111.195 m make 2668.7 m: two full kilometres and the header.
    QCOMPARE(stats->sections()->count(), 3);
    // Connected after the first run, so it records only what the second one emits.
    QSignalSpy distance(stats.get(), &TrackStatsObject::distanceUpChanged);
    stats->updateStats();
    // The rows must be replaced, not appended to those of the first run.
    QCOMPARE(stats->sections()->count(), 3);
    // The distance comes out the same, so its change signal must stay silent; bound views would
    // otherwise be updated for nothing.
    QCOMPARE(distance.count(), 0);
}

QTEST_GUILESS_MAIN(TestTrackStats)
#include "tst_trackstats.moc"
