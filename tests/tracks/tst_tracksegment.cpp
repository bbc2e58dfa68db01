/*
 * Checks the figures a TrackSegment works out from its points, and how segments and points are
 * copied. The statistics rest on the values stored in the points, not on their coordinates, and
 * replace whatever the segment held before. Clones are deep: a cloned segment has points of its
 * own, and ids are either kept or reset to -1. The last tests cover the exchange with
 * QGeoCoordinate, which carries latitude and longitude but no altitude.
 */
#include "TrackPoint.h"
#include "TrackSegment.h"
#include "TrackTestSupport.h"

#include <QGeoCoordinate>
#include <QtTest>

#include <memory>

using TrackTestSupport::point;

class TestTrackSegment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void segmentStats_data();
    void segmentStats();
    void statsLeaveIdentityAlone();
    void pointCloneCopiesEveryField_data();
    void pointCloneCopiesEveryField();
    void segmentCloneIsDeep_data();
    void segmentCloneIsDeep();
    void geoCoordinateIsTwoDimensional();
    void invalidCoordinateLeavesPoint();
};

// Altitude, time and distance of each point of a segment.
struct Sample
{
    // The rows fill this aggregate by position, so the order of the members matters: {300, 5000,
    // 42} is 300 m high, at 5000 ms, 42 m on from the point before.
    float altitude;
    qint64 time;
    float distance;
};
// Qt Test keeps column values by their meta-type, so the type must be declared before the first
// addColumn() or QFETCH that uses it.
Q_DECLARE_METATYPE(QVector<Sample>)

void TestTrackSegment::segmentStats_data()
{
    QTest::addColumn<QVector<Sample>>("samples");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<float>("distance");
    QTest::addColumn<float>("ascent");
    QTest::addColumn<float>("descent");
    QTest::addColumn<float>("avgspeed");

    QTest::newRow("empty") << QVector<Sample>{} << qint64(0) << qint64(0) << 0.0f << 0.0f << 0.0f
                           << 0.0f;
    // A single point gives the segment its time and distance, but there is no span to take a
    // duration or a speed from.
    QTest::newRow("one point") << QVector<Sample>{{300, 5000, 42}} << qint64(5000) << qint64(0)
                               << 42.0f << 0.0f << 0.0f << 0.0f;
    // Rises and falls are summed apart and without a threshold: 100 to 120 gives 20 m up, 120 to
    // 110 gives 10 m down, and the level step gives nothing.
    QTest::newRow("every altitude step counts")
        << QVector<Sample>{{100, 0, 0}, {120, 1000, 0}, {110, 2000, 0}, {110, 3000, 0}}
        << qint64(0) << qint64(3000) << 0.0f << 20.0f << 10.0f << 0.0f;
    // 1000 m in 360000 ms, a tenth of an hour, make 10 km/h.
    QTest::newRow("10 km/h") << QVector<Sample>{{0, 1000, 0}, {0, 361000, 1000}} << qint64(1000)
                             << qint64(360000) << 1000.0f << 0.0f << 0.0f << 10.0f;
    // With a duration of 0 the speed must be 0 rather than the result of a division by zero.
    QTest::newRow("equal times give no speed")
        << QVector<Sample>{{0, 1000, 0}, {0, 1000, 1000}} << qint64(1000) << qint64(0) << 1000.0f
        << 0.0f << 0.0f << 0.0f;
    // 7 m and 993 m make 1000 m in one hour, hence 1 km/h; leaving out the first point's 7 m would
    // change both distance and speed.
    QTest::newRow("first point's own distance counts")
        << QVector<Sample>{{0, 0, 7}, {0, 3600000, 993}} << qint64(0) << qint64(3600000)
        << 1000.0f << 0.0f << 0.0f << 1.0f;
}

void TestTrackSegment::segmentStats()
{
    QFETCH(QVector<Sample>, samples);
    // Start from stale values, which the statistics must replace.
    TrackSegment segment(99, 99, 99, QString(), QString(), 99, 99, 99, -1);
    // The points share one position, so the expected distance can only come from their distance
    // fields.
    for (const Sample &s : samples)
        segment.points.append(point(48, 11, s.altitude, s.time, s.distance));

    segment.updateSegmentStats();

    // QTEST compares with the column of the given name; for the float figures the comparison
    // allows for rounding.
    QTEST(segment.time, "time");
    QTEST(segment.duration, "duration");
    QTEST(segment.distance, "distance");
    QTEST(segment.ascent, "ascent");
    QTEST(segment.descent, "descent");
    QTEST(segment.avgspeed, "avgspeed");
}

void TestTrackSegment::statsLeaveIdentityAlone()
{
    // The segment gets a name, a description and id 12, none of which the statistics may touch.
    TrackSegment segment(0, 0, 0, QStringLiteral("leg"), QStringLiteral("desc"), 0, 0, 0, 12);
    TrackPoint *first = point(1, 2, 0, 10);
    segment.points.append(first);
    segment.updateSegmentStats();
    QCOMPARE(segment.name, QStringLiteral("leg"));
    QCOMPARE(segment.description, QStringLiteral("desc"));
    QCOMPARE(segment.id, qint64(12));
    QCOMPARE(segment.points.size(), 1);
    // The pointer itself is compared: the point must be the same object, not an equal one.
    QCOMPARE(segment.points.first(), first);
}

void TestTrackSegment::pointCloneCopiesEveryField_data()
{
    // -1 is the id of a point that was cloned without keeping ids.
    QTest::addColumn<bool>("keepIds");
    QTest::addColumn<qint64>("expectedId");
    QTest::newRow("new ids") << false << qint64(-1);
    QTest::newRow("kept ids") << true << qint64(77);
}

void TestTrackSegment::pointCloneCopiesEveryField()
{
    QFETCH(bool, keepIds);
    // No two arguments are equal, so a clone that swaps two fields or fills one from another is
    // caught as surely as one that forgets a field.
    const TrackPoint source(48.1, 11.2, 520.5f, 1234567, 12.5f, 270, 33, 150, 140, 90, 21.5f,
                            1000, 55, 3, 420, 101325, 8000, 77);
    std::unique_ptr<TrackPoint> copy(source.clone(keepIds));
    QCOMPARE(copy->latitude, 48.1);
    QCOMPARE(copy->longitude, 11.2);
    QCOMPARE(copy->altitude, 520.5f);
    QCOMPARE(copy->time, qint64(1234567));
    QCOMPARE(copy->speed, 12.5f);
    QCOMPARE(copy->course, 270.0f);
    QCOMPARE(copy->distance, 33.0f);
    QCOMPARE(copy->watt, 150.0f);
    QCOMPARE(copy->bpm, qint16(140));
    QCOMPARE(copy->cadence, qint16(90));
    QCOMPARE(copy->temperature, 21.5f);
    QCOMPARE(copy->lightintensity, 1000.0f);
    QCOMPARE(copy->humidity, 55.0f);
    QCOMPARE(copy->heartbeats, qint16(3));
    QCOMPARE(copy->calories, 420);
    QCOMPARE(copy->airpressure, 101325);
    QCOMPARE(copy->steps, 8000);
    QTEST(copy->id, "expectedId");
}

void TestTrackSegment::segmentCloneIsDeep_data()
{
    QTest::addColumn<bool>("keepIds");
    QTest::newRow("new ids") << false;
    QTest::newRow("kept ids") << true;
}

void TestTrackSegment::segmentCloneIsDeep()
{
    QFETCH(bool, keepIds);
    auto *source = TrackTestSupport::segment({point(1, 2, 0, 0, 0, 5), point(3, 4, 0, 0, 0, 6)}, 9);
    source->name = QStringLiteral("leg");
    // Set by hand and at odds with the points, whose altitudes are both 0. The clone must copy the
    // 12, not work out the ascent anew.
    source->ascent = 12;

    TrackSegment *copy = source->clone(keepIds);
    QCOMPARE(copy->name, QStringLiteral("leg"));
    QCOMPARE(copy->ascent, 12.0f);
    QCOMPARE(copy->id, keepIds ? qint64(9) : qint64(-1));
    QCOMPARE(copy->points.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Different addresses with equal contents are what makes the copy deep; comparing the
        // contents alone would also pass for shared points.
        QVERIFY(copy->points.at(i) != source->points.at(i));
        QCOMPARE(copy->points.at(i)->latitude, source->points.at(i)->latitude);
        QCOMPARE(copy->points.at(i)->id, keepIds ? source->points.at(i)->id : qint64(-1));
    }

    // The copy owns its own points: the source's survive its deletion.
    delete copy;
    // If the points were shared, this would read a deleted object.
    QCOMPARE(source->points.at(1)->longitude, 4.0);
    delete source;
}

void TestTrackSegment::geoCoordinateIsTwoDimensional()
{
    TrackPoint p(48, 11, 500, 77, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
    // The point is 500 m high, yet the coordinate is of the two-dimensional type, so its altitude
    // is not handed on.
    const QGeoCoordinate coordinate = p.getAsGeoCoordinate();
    QCOMPARE(coordinate.type(), QGeoCoordinate::Coordinate2D);
    QCOMPARE(coordinate.latitude(), 48.0);

    // The coordinate's altitude of 900 m is ignored too: the point moves but keeps its 500 m, its
    // time and its speed.
    p.setFromGeoCoordinate(QGeoCoordinate(10, 20, 900));
    QCOMPARE(p.latitude, 10.0);
    QCOMPARE(p.longitude, 20.0);
    QCOMPARE(p.altitude, 500.0f);
    QCOMPARE(p.time, qint64(77));
    QCOMPARE(p.speed, 1.0f);
}

void TestTrackSegment::invalidCoordinateLeavesPoint()
{
    TrackPoint p(48, 11, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
    // Must precede the call that warns. It also makes the warning compulsory, as the test fails if
    // no such message arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("invalid coordinate"));
    // A default-constructed QGeoCoordinate is invalid; taking it over would leave the point
    // without a usable position.
    p.setFromGeoCoordinate(QGeoCoordinate());
    QCOMPARE(p.latitude, 48.0);
    QCOMPARE(p.longitude, 11.0);
}

QTEST_GUILESS_MAIN(TestTrackSegment)
#include "tst_tracksegment.moc"
