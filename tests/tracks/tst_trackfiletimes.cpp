/*
 * Checks that times keep their exact value on the way from text to milliseconds since 1970 and
 * back. IsoDateTime is tried directly first, with tables of good and bad texts and with
 * pseudo-random round trips; the same rules are then followed through the GPX reader and writer,
 * for waypoints, track points and geocache logs. Expected values come from utc(), which never
 * consults the local zone, so code that slipped into local time would be off by that zone's
 * offset.
 */
#include "GroundSpeakCachePoint.h"
#include "IsoDateTime.h"
#include "TrackFileTestSupport.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QtTest>

using namespace TrackFileTestSupport;

// Times of track files read and written in UTC. CTest runs this program under
// several time zones (UTC, +05:45 and -03:30 with daylight saving time): the
// local zone must never show.
class TestTrackFileTimes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase() before the other slots. A slot named x_data() fills a table,
    // and x() then runs once for each of its rows.
    void initTestCase();
    void parse_data();
    void parse();
    void format_data();
    void format();
    void formatThenParseIsExact();
    void gpxTimesHonourTheirOffsets();
    void emptyTimesAreNoTimes();
    void geocacheLogDates();
    void writtenTimesAreUtcWithMilliseconds();
};

namespace {

// Gives the expected value of a comparison from calendar fields. Fields left out are 0, so
// utc(2024, 5, 2) is the midnight that begins 2 May.
qint64 utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
           int msecs = 0)
{
    // Without Qt::UTC the fields would be taken as local time, and the expected values would shift
    // along with the very error the tests look for.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msecs), Qt::UTC)
        .toMSecsSinceEpoch();
}

} // namespace

void TestTrackFileTimes::initTestCase()
{
    // The reported zone and offset go to the log, so that a failure under one zone can be told
    // from the runs under others. An unset TZ is reported as such and checked no further.
    const QByteArray zone = qgetenv("TZ");
    // The offset is that of the present day, so a zone with daylight saving time has two right
    // answers: St. John's gives -12600 s in winter and -9000 s in summer, whereas Kathmandu gives
    // 20700 s all year round.
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    qInfo("time zone %s, offset %d s", zone.isEmpty() ? "(unset)" : zone.constData(), offset);
    // The zone must really be in force, or the run under it proves nothing.
    if (zone == "Asia/Kathmandu")
        QCOMPARE(offset, 5 * 3600 + 45 * 60);
    else if (zone == "America/St_Johns")
        QVERIFY(offset == -(3 * 3600 + 30 * 60) || offset == -(2 * 3600 + 30 * 60));
}

void TestTrackFileTimes::parse_data()
{
    // The three columns are fetched by these names in parse(); a name or type that differs there
    // ends the test with a fatal error.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("expected");

    // Adds a row whose text must be accepted and give exactly the expected milliseconds.
    const auto valid = [](const char *name, const char *text, qint64 expected) {
        QTest::newRow(name) << QString::fromLatin1(text) << true << expected;
    };
    valid("Z", "2024-05-01T10:00:00Z", utc(2024, 5, 1, 10));
    // An offset is subtracted to reach UTC: 10:00 at +02:00 is 08:00, and 10:00 at -03:30 in the
    // next row is 13:30.
    valid("offset +02:00", "2024-05-01T10:00:00+02:00", utc(2024, 5, 1, 8));
    valid("offset -03:30", "2024-05-01T10:00:00-03:30", utc(2024, 5, 1, 13, 30));
    valid("offset +0545", "2024-05-01T10:00:00+0545", utc(2024, 5, 1, 4, 15));
    valid("offset +05", "2024-05-01T10:00:00+05", utc(2024, 5, 1, 5));
    valid("offset -00:00", "2024-05-01T10:00:00-00:00", utc(2024, 5, 1, 10));
    // Subtracting two hours from 01:00 on 1 January has to borrow from the day, the month and the
    // year at once.
    valid("offset across the year", "2024-01-01T01:00:00+02:00", utc(2023, 12, 31, 23));
    valid("no designator is UTC", "2024-05-01T10:00:00", utc(2024, 5, 1, 10));
    valid("date alone is midnight UTC", "2024-05-01", utc(2024, 5, 1));
    // The date stands for midnight in its own zone, which at +02:00 is 22:00 UTC on the day
    // before.
    valid("date with zone", "2024-05-01+02:00", utc(2024, 4, 30, 22));
    valid("no seconds", "2024-05-01T10:07Z", utc(2024, 5, 1, 10, 7));
    valid("fraction .5", "2024-05-01T10:00:00.5Z", utc(2024, 5, 1, 10, 0, 0, 500));
    valid("fraction .12", "2024-05-01T10:00:00.12Z", utc(2024, 5, 1, 10, 0, 0, 120));
    valid("fraction .123", "2024-05-01T10:00:00.123Z", utc(2024, 5, 1, 10, 0, 0, 123));
    // Digits past the third are rounded to the nearest millisecond, a half upwards: 123.4 ms gives
    // 123, while 123.5 ms in the next row gives 124.
    valid("fraction .1234 rounds down", "2024-05-01T10:00:00.1234Z",
          utc(2024, 5, 1, 10, 0, 0, 123));
    valid("fraction .1235 rounds up", "2024-05-01T10:00:00.1235Z", utc(2024, 5, 1, 10, 0, 0, 124));
    valid("fraction of nine digits", "2024-05-01T10:00:00.123456789Z",
          utc(2024, 5, 1, 10, 0, 0, 123));
    // 999.6 ms rounds to 1000 ms, which must not stay in the fraction but move second 1 on to
    // second 2.
    valid("fraction carries into the second", "2024-05-01T10:00:01.9996Z",
          utc(2024, 5, 1, 10, 0, 2));
    valid("fraction with offset", "2024-05-01T10:00:00.250+02:00", utc(2024, 5, 1, 8, 0, 0, 250));
    valid("fraction without designator", "2024-05-01T10:00:00.250", utc(2024, 5, 1, 10, 0, 0, 250));
    valid("lower-case t and z", "2024-05-01t10:00:00z", utc(2024, 5, 1, 10));
    valid("space separator", "2024-05-01 10:00:00Z", utc(2024, 5, 1, 10));
    valid("white space around", "  2024-05-01T10:00:00Z\n", utc(2024, 5, 1, 10));
    // Hour 24 is accepted for the exact end of a day only and means 00:00 of the next one; a
    // single second more is refused, as the row "24:00:01" below shows.
    valid("end of day", "2024-05-01T24:00:00Z", utc(2024, 5, 2));
    valid("leap day", "2024-02-29T12:00:00Z", utc(2024, 2, 29, 12));
    valid("leap day of 2000", "2000-02-29T00:00:00Z", utc(2000, 2, 29));
    // Times before 1970 are negative: half a second before the epoch is -500.
    valid("before 1970", "1969-12-31T23:59:59.500Z", -500);
    valid("epoch", "1970-01-01T00:00:00Z", 0);
    // This row and the next mark the ends of the accepted range, years 1 to 9999. Year 0 and years
    // of five or more digits are among the invalid rows.
    valid("first year", "0001-01-01T00:00:00Z", -62135596800000);
    valid("last year", "9999-12-31T23:59:59.999Z", 253402300799999);

    // Adds a row whose text must be refused. The result must then be 0, which is also the value of
    // the "epoch" row, so the flag alone tells a refusal from 1970.
    const auto invalid = [](const char *name, const char *text) {
        QTest::newRow(name) << QString::fromLatin1(text) << false << qint64(0);
    };
    invalid("empty", "");
    invalid("word", "yesterday");
    invalid("30 February", "2024-02-30T10:00:00Z");
    invalid("29 February 2023", "2023-02-29");
    // 1900 is divisible by 100 but not by 400 and so has no leap day, unlike 2000 in the valid
    // rows.
    invalid("29 February 1900", "1900-02-29");
    invalid("month 13", "2024-13-01");
    invalid("hour 25", "2024-05-01T25:00:00Z");
    invalid("24:00:01", "2024-05-01T24:00:01Z");
    invalid("minute 60", "2024-05-01T10:60:00Z");
    invalid("second 61", "2024-05-01T10:00:61Z");
    invalid("offset 25 hours", "2024-05-01T10:00:00+25:00");
    invalid("offset of one digit", "2024-05-01T10:00:00+2");
    invalid("text after the zone", "2024-05-01T10:00:00Zjunk");
    invalid("hour alone", "2024-05-01T10");
    invalid("short fields", "2024-5-1");
    invalid("two-digit year", "24-05-01");
    invalid("year 0", "0000-01-01T00:00:00Z");
    invalid("five-digit year", "10000-01-01T00:00:00Z");
    invalid("six-digit year", "999999-12-31T23:59:59Z");
    invalid("seven-digit year", "9999999-01-01T00:00:00Z");
    invalid("fraction without digits", "2024-05-01T10:00:00.Z");
    invalid("arabic-indic digits", "\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa4-05-01");
}

void TestTrackFileTimes::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, expected);

    // The flag starts as the opposite of what the row expects, so the comparison below fails if
    // the parser leaves it untouched.
    bool ok = !valid;
    QCOMPARE(IsoDateTime::toMSecsSinceEpoch(text, &ok), expected);
    QCOMPARE(ok, valid);
}

void TestTrackFileTimes::format_data()
{
    // The literals in the rows below are plain C strings; Qt Test stores them as QString, which is
    // what the column asks for.
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("text");

    QTest::newRow("epoch") << qint64(0) << "1970-01-01T00:00:00Z";
    QTest::newRow("whole second") << utc(2024, 5, 1, 10) << "2024-05-01T10:00:00Z";
    // A fraction appears only when there are milliseconds, and then with three digits: 5 ms in the
    // next row is .005, not .5.
    QTest::newRow("milliseconds") << utc(2024, 5, 1, 10, 0, 0, 123) << "2024-05-01T10:00:00.123Z";
    QTest::newRow("5 ms") << utc(2024, 5, 1, 10, 0, 0, 5) << "2024-05-01T10:00:00.005Z";
    QTest::newRow("leap day") << utc(2024, 2, 29, 23, 59, 59, 999) << "2024-02-29T23:59:59.999Z";
    // One millisecond before the epoch must borrow from the second, the minute and the day; plain
    // division would round -1 towards zero and give 1970-01-01T00:00:00.
    QTest::newRow("before 1970") << qint64(-1) << "1969-12-31T23:59:59.999Z";
}

void TestTrackFileTimes::format()
{
    QFETCH(qint64, msecs);
    QFETCH(QString, text);
    QCOMPARE(IsoDateTime::toUtcString(msecs), text);
    // The text must also lead back to the number it came from, so each row tests the parser as
    // well.
    QCOMPARE(IsoDateTime::toMSecsSinceEpoch(text), msecs);
}

void TestTrackFileTimes::formatThenParseIsExact()
{
    // A fixed seed yields the same 20000 values on each run, so a failure can be repeated.
    QRandomGenerator random(20240501);
    // The range takes the double overload of bounded(), since 9.5e12 is beyond 32 bits. The
    // subtracted constant is 1900-01-01 in milliseconds before 1970, so a good part of the values
    // is negative.
    for (int i = 0; i < 20000; ++i) {
        // From 1900 to 2200.
        const qint64 msecs = qint64(random.bounded(9.5e12)) - 2208988800000LL;
        const QString text = IsoDateTime::toUtcString(msecs);
        // Qt's own formatting serves as the second opinion. It writes the fraction whenever asked,
        // so the format is chosen by the remainder, which is 0 for whole seconds before 1970 too.
        QCOMPARE(text, QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC)
                           .toString(msecs % 1000 == 0 ? Qt::ISODate : Qt::ISODateWithMs));
        QCOMPARE(IsoDateTime::toMSecsSinceEpoch(text), msecs);
    }
}

void TestTrackFileTimes::gpxTimesHonourTheirOffsets()
{
    // The four track points use four notations for moments that follow each other within three
    // seconds: 10:00 at +02:00, 08:00:01.5Z, 08:00:02 without a designator and 04:30:03 at -03:30.
    // The two waypoints show the same clock time but lie two hours apart, as only the first has an
    // offset.
    const Loaded loaded = loadGpx(gpx(R"(
        <wpt lat="47" lon="8"><time>2024-05-01T10:00:00+02:00</time></wpt>
        <wpt lat="47" lon="8"><time>2024-05-01T10:00:00</time></wpt>
        <trk><trkseg>
          <trkpt lat="47" lon="8"><time>2024-05-01T10:00:00+02:00</time></trkpt>
          <trkpt lat="47" lon="8"><time>2024-05-01T08:00:01.5Z</time></trkpt>
          <trkpt lat="47" lon="8"><time>2024-05-01T08:00:02</time></trkpt>
          <trkpt lat="47" lon="8"><time>2024-05-01T04:30:03-03:30</time></trkpt>
        </trkseg></trk>)"));
    // On failure this leaves the test with the reader's message, before the track is dereferenced.
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    const GpsTrack &track = *loaded.track;
    QCOMPARE(track.waypoints.size(), 2);
    QCOMPARE(track.waypoints.at(0)->time(), utc(2024, 5, 1, 8));
    QCOMPARE(track.waypoints.at(1)->time(), utc(2024, 5, 1, 10));

    const QList<const TrackPoint *> points = allPoints(track);
    QCOMPARE(points.size(), 4);
    QCOMPARE(points.at(0)->time, utc(2024, 5, 1, 8));
    QCOMPARE(points.at(1)->time, utc(2024, 5, 1, 8, 0, 1, 500));
    QCOMPARE(points.at(2)->time, utc(2024, 5, 1, 8, 0, 2));
    QCOMPARE(points.at(3)->time, utc(2024, 5, 1, 8, 0, 3));
    // The track and its first segment take 08:00 UTC, the same moment as the first track point.
    QCOMPARE(track.time(), utc(2024, 5, 1, 8));
    QCOMPARE(track.segments.first()->time, utc(2024, 5, 1, 8));
}

void TestTrackFileTimes::emptyTimesAreNoTimes()
{
    // Two kinds of emptiness are covered: an element without content for the waypoint and one
    // holding just a space for the second track point.
    const Loaded loaded = loadGpx(gpx(R"(
        <wpt lat="47" lon="8"><time></time></wpt>
        <trk><trkseg>
          <trkpt lat="47" lon="8"><time>2024-05-01T08:00:00Z</time></trkpt>
          <trkpt lat="47" lon="8"><time> </time></trkpt>
        </trkseg></trk>)"));
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    // A waypoint has no predecessor to take a time from, so it stays at 0, the value for "no
    // time".
    QCOMPARE(loaded.track->waypoints.at(0)->time(), qint64(0));
    // A point without a time comes a second after its predecessor.
    QCOMPARE(allPoints(*loaded.track).at(1)->time, utc(2024, 5, 1, 8, 0, 1));
}

void TestTrackFileTimes::geocacheLogDates()
{
    // The logs differ in how they give their date: with offset and fraction, as a date alone, in a
    // time element instead of a date element, and blank. The blank one must still yield a log,
    // with date 0.
    const Loaded loaded = loadGpx(gpx(R"(
        <wpt lat="47" lon="8"><groundspeak:cache id="1" xmlns:groundspeak="http://www.groundspeak.com/cache/1/0/1">
          <groundspeak:logs>
            <groundspeak:log id="1"><groundspeak:date>2011-06-01T19:00:00.250+02:00</groundspeak:date></groundspeak:log>
            <groundspeak:log id="2"><groundspeak:date>2011-06-02</groundspeak:date></groundspeak:log>
            <groundspeak:log id="3"><groundspeak:time>2011-06-03T12:00:00</groundspeak:time></groundspeak:log>
            <groundspeak:log id="4"><groundspeak:date> </groundspeak:date></groundspeak:log>
          </groundspeak:logs>
        </groundspeak:cache></wpt>)"));
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    // The geocache data travels in a QVariant. If the key were absent or the type another, value()
    // would return a default-constructed object, and the count below would expose it.
    const auto cache = loaded.track->waypoints.at(0)
                           ->specialFields()
                           .value(GroundSpeakCachePoint::specialFieldsKey)
                           .value<GroundSpeakCachePoint>();
    QCOMPARE(cache.logs.size(), 4);
    const auto date = [&cache](int i) {
        return cache.logs.at(i).value<GroundSpeakCachePointLog>().date;
    };
    // 19:00:00.250 at +02:00 is 17:00:00.250 UTC.
    QCOMPARE(date(0), utc(2011, 6, 1, 17, 0, 0, 250));
    QCOMPARE(date(1), utc(2011, 6, 2));
    QCOMPARE(date(2), utc(2011, 6, 3, 12));
    QCOMPARE(date(3), qint64(0));
}

void TestTrackFileTimes::writtenTimesAreUtcWithMilliseconds()
{
    GpsTrack track;
    auto *segment = new TrackSegment();
    // The third point has time 0 and so must be written without a time element.
    segment->points = {point(47, 8, 0, utc(2024, 5, 1, 8, 0, 0, 250)),
                       point(47, 8, 0, utc(2024, 5, 1, 8, 0, 1)), point(47, 8, 0, 0)};
    track.segments.append(segment);
    track.qmlWaypoints()->append(
        new TrackWaypoint(47, 8, -1, QStringLiteral("timed"), QString(), QString(), 0,
                          utc(2024, 5, 1, 7, 59, 59, 1)));
    track.qmlWaypoints()->append(new TrackWaypoint(47, 8, -1, QStringLiteral("untimed")));

    GpxTrackReader writer;
    const QByteArray written = save(writer, &track);
    QVERIFY(written.contains("<time>2024-05-01T08:00:00.250Z</time>"));
    QVERIFY(written.contains("<time>2024-05-01T08:00:01Z</time>"));
    QVERIFY(written.contains("<time>2024-05-01T07:59:59.001Z</time>"));
    // Two timed points and one timed waypoint make three. The count proves that neither the third
    // point nor the untimed waypoint was given a time.
    QCOMPARE(written.count("<time>"), 3);

    // Reading the file back closes the circle: the same milliseconds must return, and the untimed
    // waypoint must still have 0.
    const Loaded back = loadGpx(written);
    QVERIFY2(back.track, qPrintable(back.error));
    const QList<const TrackPoint *> points = allPoints(*back.track);
    QCOMPARE(points.at(0)->time, utc(2024, 5, 1, 8, 0, 0, 250));
    QCOMPARE(points.at(1)->time, utc(2024, 5, 1, 8, 0, 1));
    QCOMPARE(back.track->waypoints.at(0)->time(), utc(2024, 5, 1, 7, 59, 59, 1));
    QCOMPARE(back.track->waypoints.at(1)->time(), qint64(0));
}

// Runs on QCoreApplication, so no display is needed. The moc output is included below because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestTrackFileTimes)
#include "tst_trackfiletimes.moc"
