/*
 * Checks what the GPX reader makes of a document. Each test hands XML text to loadGpx(), mostly
 * wrapped by gpx(), and examines the result: a track, or no track and an error text. Input that is
 * not GPX is refused as a whole, while an unusable number inside a valid document falls back to 0.
 * Waypoints are looked up in the raw list of the track, and geocache data in a waypoint's special
 * fields, from where cacheOf() unpacks it.
 */
#include "GroundSpeakCachePoint.h"
#include "TrackFileTestSupport.h"
#include "WarningRecorder.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

using namespace TrackFileTestSupport;

// What a GPX document reads as: tracks, routes, waypoints and geocache data.
class TestGpxTrackReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyDocumentIsNamedAfterNow();
    void trackNames_data();
    void trackNames();
    void segmentsOfTracksAndRoutes();
    void pointTimesMoveForward();
    void waypointFields();
    void waypointLimit_data();
    void waypointLimit();
    void notGpx_data();
    void notGpx();
    void numbersInTheCLocale();
    void geocacheRecord();
    void geocacheWithoutAttributes();
    void geocacheDescriptionLoadsNothing();
};

namespace {

// A missing key gives a default-constructed GroundSpeakCachePoint rather than an error, so a test
// that cares whether a record exists has to look at specialFields() as well.
GroundSpeakCachePoint cacheOf(const TrackWaypoint *waypoint)
{
    return waypoint->specialFields()
        .value(GroundSpeakCachePoint::specialFieldsKey)
        .value<GroundSpeakCachePoint>();
}

// The names run from 0 to count - 1, so the name of the last waypoint kept tells where the reader
// stopped taking them.
QByteArray waypoints(int count)
{
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += "<wpt lat=\"47\" lon=\"8\"><name>" + QByteArray::number(i) + "</name></wpt>\n";
    return body;
}

} // namespace

void TestGpxTrackReader::emptyDocumentIsNamedAfterNow()
{
    const QDateTime before = QDateTime::currentDateTime();
    const Loaded loaded = loadGpx(gpx(""));
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    QVERIFY(loaded.error.isEmpty());
    QVERIFY(loaded.track->segments.isEmpty());
    QVERIFY(loaded.track->waypoints.isEmpty());
    QCOMPARE(loaded.track->dbRowId(), qlonglong(-1));
    QVERIFY(!loaded.track->parent());
    // The name is the time of loading, which lies somewhere between before and after. Formatting
    // each second from one before to one after keeps the test valid when the minute changes in
    // between.
    QStringList names;
    for (QDateTime t = before.addSecs(-1); t <= after.addSecs(1); t = t.addSecs(1))
        names.append(QLocale::system().toString(t, QLocale::ShortFormat));
    QVERIFY2(names.contains(loaded.track->name()), qPrintable(loaded.track->name()));
}

void TestGpxTrackReader::trackNames_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    // For names the first one wins and for descriptions the last: Meta is kept over First, while
    // "two" replaces "one".
    QTest::newRow("metadata name before trk names")
        << gpx("<metadata><name>Meta</name><desc>one</desc><desc>two</desc></metadata>"
               "<trk><name>First</name><trkseg/></trk>")
        << "Meta" << "two";
    // A name nested in author is taken like one directly in metadata, so the order in the document
    // decides.
    QTest::newRow("author name counts when first")
        << gpx("<metadata><author><name>Author</name></author><name>Meta</name></metadata>")
        << "Author" << "";
    QTest::newRow("first trk name without metadata name")
        << gpx("<trk><name>First</name><trkseg/></trk><trk><name>Second</name></trk>") << "First"
        << "";
    QTest::newRow("GPX 1.0 name and desc under gpx are not read")
        << QByteArray("<gpx version=\"1.0\"><name>Top</name><desc>Top desc</desc>"
                      "<trk><name>Leg</name></trk></gpx>")
        << "Leg" << "";
    // 1714550400000 ms is the point's time, 2024-05-01T08:00:00Z. The expected name is formatted
    // with the system locale and in local time, so the row fits the settings of whatever machine
    // runs it.
    QTest::newRow("named after the first point time")
        << gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><time>2024-05-01T08:00:00Z</time></trkpt>"
               "</trkseg></trk>")
        << QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(1714550400000),
                                      QLocale::ShortFormat)
        << "";
}

void TestGpxTrackReader::trackNames()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, name);
    QFETCH(QString, description);

    const Loaded loaded = loadGpx(document);
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    QCOMPARE(loaded.track->name(), name);
    QCOMPARE(loaded.track->description(), description);
}

void TestGpxTrackReader::segmentsOfTracksAndRoutes()
{
    const Loaded loaded = loadGpx(gpx(R"(
        <metadata><name>Two tracks</name></metadata>
        <trk><name>A</name><desc>a desc</desc>
          <trkseg><trkpt lat="47.1" lon="8.1"><ele>400.5</ele></trkpt><trkpt lat="47.2" lon="8.2"/></trkseg>
          <trkseg><trkpt lat="47.3" lon="8.3"/></trkseg>
        </trk>
        <rte><name>R</name><desc>r desc</desc>
          <rtept lat="46.1" lon="7.1"><ele>12</ele><name>turn</name></rtept><rtept lat="46.2" lon="7.2"/>
        </rte>
        <rte><name>Empty route</name></rte>
        <trk><name>B</name><trkseg><trkpt lat="-33.9" lon="151.2"><extensions><hr>150</hr></extensions></trkpt></trkseg></trk>)"));
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    const GpsTrack &track = *loaded.track;
    QCOMPARE(track.name(), QStringLiteral("Two tracks"));
    // A document with tracks next to routes is not marked as a route.
    QVERIFY(!track.isRoute());

    struct Expected
    {
        const char *name;
        const char *description;
        int points;
    };
    // Each trkseg and each rte gives one segment, in document order, even an rte without points.
    // Both segments of A share its name and description. An absent desc stays empty and is not
    // carried over from the element before, as the empty route after R shows.
    const Expected expected[] = {{"A", "a desc", 2}, {"A", "a desc", 1}, {"R", "r desc", 2},
                                 {"Empty route", "", 0}, {"B", "", 1}};
    QCOMPARE(track.segments.size(), 5);
    for (int i = 0; i < 5; ++i) {
        // The name "turn" belongs to a route point and must not replace R as the name of its
        // segment.
        QCOMPARE(track.segments.at(i)->name, QString::fromLatin1(expected[i].name));
        QCOMPARE(track.segments.at(i)->description, QString::fromLatin1(expected[i].description));
        QCOMPARE(track.segments.at(i)->points.size(), expected[i].points);
    }
    const TrackPoint *first = track.segments.at(0)->points.at(0);
    QCOMPARE(first->latitude, 47.1);
    QCOMPARE(first->longitude, 8.1);
    QCOMPARE(first->altitude, 400.5f);
    QCOMPARE(first->distance, 0.0f);
    QCOMPARE(first->bpm, qint16(0));
    // 0.1 degree of latitude is about 11.1 km and 0.1 degree of longitude at 47 degrees north
    // about 7.6 km, which makes some 13.4 km in a straight line.
    QVERIFY(track.segments.at(0)->points.at(1)->distance > 13000);
    QCOMPARE(track.segments.at(2)->points.at(0)->altitude, 12.0f);
    QCOMPARE(track.segments.at(4)->points.at(0)->latitude, -33.9);
    QVERIFY(track.distance() > 0);
}

void TestGpxTrackReader::pointTimesMoveForward()
{
    const qint64 t = 1714550400000; // 2024-05-01T08:00:00Z
    const Loaded loaded = loadGpx(gpx(R"(
        <trk><trkseg>
          <trkpt lat="1" lon="1"/><trkpt lat="1" lon="1"/>
        </trkseg><trkseg>
          <trkpt lat="1" lon="1"><time>2024-05-01T08:00:00Z</time></trkpt>
          <trkpt lat="1" lon="1"><time>2024-05-01T08:00:00Z</time></trkpt>
          <trkpt lat="1" lon="1"><time>2024-05-01T08:00:00Z</time></trkpt>
          <trkpt lat="1" lon="1"><time>2024-05-01T07:00:00Z</time></trkpt>
          <trkpt lat="1" lon="1"/>
        </trkseg></trk>)"));
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    const GpsTrack &track = *loaded.track;
    const QList<TrackPoint *> untimed = track.segments.at(0)->points;
    // A point without a time gets the previous time plus 1000 ms. The first one counts from 0,
    // giving 1000 and then 2000.
    QCOMPARE(untimed.at(0)->time, qint64(1000));
    QCOMPARE(untimed.at(1)->time, qint64(2000));

    const QList<TrackPoint *> timed = track.segments.at(1)->points;
    // The first time is kept. The second equals the one before and is raised by 1 ms. The third
    // and fourth are now earlier than their predecessor's t + 1 and take over that value. The last
    // has no time and gets 1000 ms more, t + 1001. Times thus never go back, but neighbours can be
    // equal.
    QCOMPARE(timed.at(0)->time, t);
    QCOMPARE(timed.at(1)->time, t + 1);
    QCOMPARE(timed.at(2)->time, t + 1);
    QCOMPARE(timed.at(3)->time, t + 1);
    QCOMPARE(timed.at(4)->time, t + 1001);
    // The untimed segment never gave the track its time.
    QCOMPARE(track.time(), t);
}

void TestGpxTrackReader::waypointFields()
{
    const Loaded loaded = loadGpx(gpx(R"(
        <wpt lat="47.5" lon="-8.25">
          <ele>1234.5</ele><time>2024-05-01T08:00:00Z</time><name>Hut &amp; &lt;Co&gt;</name>
          <desc><![CDATA[<b>bold</b>]]></desc><url>https://example.org/hut</url><type>17</type>
        </wpt>
        <wpt lat="0" lon="0"><type>Geocache|Traditional Cache</type></wpt>
        <wpt lat="1" lon="2"><link href="https://example.org"><type>42</type></link></wpt>)"));
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    const QList<TrackWaypoint *> list = loaded.track->waypoints;
    QCOMPARE(list.size(), 3);
    const TrackWaypoint *hut = list.at(0);
    QCOMPARE(hut->latitude(), 47.5);
    QCOMPARE(hut->longitude(), -8.25);
    QCOMPARE(hut->altitude(), 1234.5f);
    QCOMPARE(hut->time(), qlonglong(1714550400000));
    // The XML parser resolves the entities in the name. The CDATA content below is kept with its
    // tags, so a description can hold HTML source.
    QCOMPARE(hut->name(), QStringLiteral("Hut & <Co>"));
    QCOMPARE(hut->description(), QStringLiteral("<b>bold</b>"));
    QCOMPARE(hut->url(), QStringLiteral("https://example.org/hut"));
    QCOMPARE(hut->wp_cat_id(), qlonglong(17));
    QCOMPARE(hut->track_id(), qlonglong(-1));
    QCOMPARE(hut->dbRowId(), qlonglong(-1));
    QVERIFY(hut->visible());
    QVERIFY(hut->specialFields().isEmpty());
    // A type is taken as the category id when it is a number; other text, as here, gives 0.
    QCOMPARE(list.at(1)->wp_cat_id(), qlonglong(0));
    // The type nested in link reaches the waypoint as 42, whereas the href of the same link does
    // not become its url.
    QCOMPARE(list.at(2)->wp_cat_id(), qlonglong(42));
    QVERIFY(list.at(2)->url().isEmpty());
}

void TestGpxTrackReader::waypointLimit_data()
{
    QTest::addColumn<bool>("limit");
    QTest::addColumn<int>("expected");
    QTest::newRow("limited") << true << 5000;
    QTest::newRow("all") << false << 6000;
}

void TestGpxTrackReader::waypointLimit()
{
    QFETCH(bool, limit);
    QFETCH(int, expected);

    // The trk stands behind the 6000 waypoints. Finding its segment shows that the limit drops
    // further waypoints without ending the reading.
    const Loaded loaded =
        loadGpx(gpx(waypoints(6000) + "<trk><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg></trk>"),
                limit);
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    QCOMPARE(loaded.track->waypoints.size(), expected);
    QCOMPARE(loaded.track->waypoints.first()->name(), QStringLiteral("0"));
    // The limit keeps the waypoints at the front: the last name is 4999 with it and 5999 without.
    QCOMPARE(loaded.track->waypoints.last()->name(), QString::number(expected - 1));
    QCOMPARE(loaded.track->segments.size(), 1);
}

void TestGpxTrackReader::notGpx_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("error");

    // The first two rows fail as XML and report a position with the parser's message. The last two
    // are well-formed XML with another root element, so their message has no position.
    QTest::newRow("empty") << QByteArray() << "Line 1, column 0: Premature end of document.";
    QTest::newRow("plain text") << QByteArray("hello") << "Line 1, column 1: Start tag expected.";
    QTest::newRow("other root")
        << QByteArray("<kml><Placemark><name>x</name></Placemark></kml>")
        << "The file holds no <gpx> element.";
    // A wpt or trk outside a gpx element does not count as content, so the file is refused instead
    // of giving an empty track.
    QTest::newRow("gpx elements without gpx")
        << QByteArray("<root><wpt lat=\"1\" lon=\"2\"/><trk/></root>")
        << "The file holds no <gpx> element.";
}

void TestGpxTrackReader::notGpx()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, error);
    const Loaded loaded = loadGpx(document);
    QVERIFY(!loaded.track);
    QCOMPARE(loaded.error, error);
}

void TestGpxTrackReader::numbersInTheCLocale()
{
    // Whatever the process locale, a comma is no decimal separator and white
    // space around a number does not matter.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Loaded loaded = loadGpx(gpx(R"(
        <wpt lat=" +47.25 " lon="8.5e0"><ele> 1,5 </ele></wpt>
        <wpt lat="47" lon="8"><ele>-12.75</ele></wpt>
        <wpt lat="47" lon="8"><ele></ele></wpt>)"));
    // The locale is reset before the first check, because a failing QVERIFY2 returns from the
    // function and would leave German set for the tests that follow.
    QLocale::setDefault(QLocale::c());
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    QCOMPARE(loaded.track->waypoints.at(0)->latitude(), 47.25);
    QCOMPARE(loaded.track->waypoints.at(0)->longitude(), 8.5);
    // Read by German rules, "1,5" would be 1.5. Here it is no number at all and gives 0, the same
    // as the empty ele of the third waypoint.
    QCOMPARE(loaded.track->waypoints.at(0)->altitude(), 0.0f);
    QCOMPARE(loaded.track->waypoints.at(1)->altitude(), -12.75f);
    QCOMPARE(loaded.track->waypoints.at(2)->altitude(), 0.0f);
}

void TestGpxTrackReader::geocacheRecord()
{
    const Loaded loaded = loadGpx(gpx(R"(
      <wpt lat="47.38" lon="8.54"><name>GC1ABCD</name><desc>A</desc>
        <groundspeak:cache id="12345" available="False" archived="TRUE" xmlns:groundspeak="http://www.groundspeak.com/cache/1/0/1">
          <groundspeak:name>Test Cache</groundspeak:name>
          <groundspeak:placed_by>Placer</groundspeak:placed_by>
          <groundspeak:owner id="7">X</groundspeak:owner>
          <groundspeak:type>Traditional Cache</groundspeak:type>
          <groundspeak:container>Small</groundspeak:container>
          <groundspeak:attributes>
            <groundspeak:attribute id="13" inc="1">Available at all times</groundspeak:attribute>
            <groundspeak:attribute id="6" inc="0">Kids</groundspeak:attribute>
            <groundspeak:attribute>No numbers</groundspeak:attribute>
          </groundspeak:attributes>
          <groundspeak:difficulty>1.5</groundspeak:difficulty>
          <groundspeak:terrain>1e308</groundspeak:terrain>
          <groundspeak:country>Switzerland</groundspeak:country>
          <groundspeak:state>Zürich</groundspeak:state>
          <groundspeak:short_description html="False">Short</groundspeak:short_description>
          <groundspeak:long_description html="True">&lt;p&gt;B&lt;/p&gt;</groundspeak:long_description>
          <groundspeak:encoded_hints>Rock</groundspeak:encoded_hints>
          <groundspeak:logs>
            <groundspeak:log id="1001">
              <groundspeak:date>2011-06-01T17:00:00Z</groundspeak:date>
              <groundspeak:type>Found it</groundspeak:type>
              <groundspeak:finder id="77">Finder</groundspeak:finder>
              <groundspeak:text encoded="False">TFTC</groundspeak:text>
              <groundspeak:log_wpt lat="1" lon="2"/>
            </groundspeak:log>
          </groundspeak:logs>
          <groundspeak:travelbugs/>
        </groundspeak:cache>
      </wpt>
      <wpt lat="1" lon="1"><groundspeak:cache archived="true" xmlns:groundspeak="x"/></wpt>)"));
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    const TrackWaypoint *waypoint = loaded.track->waypoints.at(0);
    QCOMPARE(waypoint->name(), QStringLiteral("GC1ABCD"));
    // The long description is reduced to plain text and joined to the waypoint's desc with a line
    // break, so "<p>B</p>" adds just B. The short description is not added. The record itself
    // keeps the HTML, as checked further down.
    QCOMPARE(waypoint->description(), QStringLiteral("A\nB"));

    const GroundSpeakCachePoint cache = cacheOf(waypoint);
    QCOMPARE(cache.id, 12345);
    // The flags are read without regard to case: "False" and "TRUE" in the document.
    QVERIFY(!cache.available);
    QVERIFY(cache.archived);
    QCOMPARE(cache.name, QStringLiteral("Test Cache"));
    QCOMPARE(cache.placed_by, QStringLiteral("Placer"));
    QCOMPARE(cache.owner, QStringLiteral("X"));
    QCOMPARE(cache.owner_id, 7);
    QCOMPARE(cache.type, QStringLiteral("Traditional Cache"));
    QCOMPARE(cache.container, QStringLiteral("Small"));
    QCOMPARE(cache.difficulty, 1.5f);
    // 1e308 is a valid double but far beyond the range of float, about 3.4e38. It comes out as 0
    // and not as infinity.
    QCOMPARE(cache.terrain, 0.0f);
    QCOMPARE(cache.country, QStringLiteral("Switzerland"));
    QCOMPARE(cache.state, QStringLiteral("Zürich"));
    QCOMPARE(cache.short_description, QStringLiteral("Short"));
    QCOMPARE(cache.long_description, QStringLiteral("<p>B</p>"));
    QCOMPARE(cache.encoded_hints, QStringLiteral("Rock"));

    QCOMPARE(cache.attributes.size(), 3);
    const auto attribute = [&cache](int i) {
        return cache.attributes.at(i).value<GroundSpeakCachePointAttribute>();
    };
    QCOMPARE(attribute(0).id, 13);
    QCOMPARE(attribute(0).inc, 1);
    QCOMPARE(attribute(0).text, QStringLiteral("Available at all times"));
    QCOMPARE(attribute(1).id, 6);
    QCOMPARE(attribute(1).inc, 0);
    // An attribute element without id and inc is not dropped: its text is kept and the missing id
    // reads as 0.
    QCOMPARE(attribute(2).id, 0);
    QCOMPARE(attribute(2).text, QStringLiteral("No numbers"));

    QCOMPARE(cache.logs.size(), 1);
    const auto log = cache.logs.at(0).value<GroundSpeakCachePointLog>();
    QCOMPARE(log.id, 1001);
    // This is 2011-06-01T17:00:00Z in milliseconds since 1970.
    QCOMPARE(log.date, qint64(1306947600000));
    QCOMPARE(log.type, QStringLiteral("Found it"));
    QCOMPARE(log.finder_id, 77);
    QCOMPARE(log.finder, QStringLiteral("Finder"));
    QCOMPARE(log.text, QStringLiteral("TFTC"));

    const GroundSpeakCachePoint onlyArchived = cacheOf(loaded.track->waypoints.at(1));
    QVERIFY(loaded.track->waypoints.at(1)->specialFields().contains(
        GroundSpeakCachePoint::specialFieldsKey));
    // The archived attribute alone is enough for a record. A missing id reads as 0 and a missing
    // available as false, although a default-constructed GroundSpeakCachePoint starts as
    // available.
    QCOMPARE(onlyArchived.id, 0);
    QVERIFY(!onlyArchived.available);
    QVERIFY(onlyArchived.archived);
}

void TestGpxTrackReader::geocacheWithoutAttributes()
{
    // Without attributes there is no record, and the cache's children fall to
    // the waypoint.
    QTest::ignoreMessage(QtDebugMsg, "GSCP: no attribute ID found. Returning.");
    const Loaded loaded = loadGpx(gpx(R"(
      <wpt lat="1" lon="1"><name>Outer</name>
        <groundspeak:cache xmlns:groundspeak="x"><groundspeak:name>Inner</groundspeak:name></groundspeak:cache>
      </wpt>)"));
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    QVERIFY(loaded.track->waypoints.at(0)->specialFields().isEmpty());
    // The inner name comes later and replaces Outer. In geocacheRecord() the same element went
    // into the record and left the waypoint's name alone.
    QCOMPARE(loaded.track->waypoints.at(0)->name(), QStringLiteral("Inner"));
}

void TestGpxTrackReader::geocacheDescriptionLoadsNothing()
{
    // A style sheet, image or frame a description names stays unread: not a
    // local file, not an endless device.
    QTemporaryDir dir;
    // The file really exists and its path goes into the HTML, so a reader that followed the
    // references would find something to load.
    const QString marker = dir.filePath(QStringLiteral("secret.css"));
    QFile file(marker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("MARKER-7f3a { color: red }");
    file.close();

    // arg() fills in the three places marked %1 together. toHtmlEscaped() then turns the tags into
    // plain characters, so the XML parser delivers the whole page as the text of one element.
    const QString html = QStringLiteral(
        "<html><head><title>T</title><link rel=\"stylesheet\" href=\"file://%1\">"
        "<link rel=\"stylesheet\" href=\"/dev/zero\"><style>p{}</style></head>"
        "<body><p>Find <img src=\"file://%1\">it</p><iframe src=\"file://%1\"></iframe>"
        "<script>document.write('x')</script></body></html>")
                             .arg(marker)
                             .toHtmlEscaped();
    const QByteArray document = gpx(
        "<wpt lat=\"1\" lon=\"1\"><desc>A</desc><groundspeak:cache id=\"1\" xmlns:groundspeak=\"x\">"
        "<groundspeak:long_description html=\"True\">"
        + html.toUtf8() + "</groundspeak:long_description></groundspeak:cache></wpt>");
    const Loaded loaded = loadGpx(document);
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    const QString description = loaded.track->waypoints.at(0)->description();
    // Title, style, frame and script contribute no text. What remains is the paragraph, and the
    // image between "Find " and "it" leaves no gap.
    QCOMPARE(description, QStringLiteral("A\nFind it"));
    // U+FFFC is the object replacement character, which QTextDocument uses to mark the place of an
    // image in its text.
    QVERIFY(!description.contains(QChar(0xFFFC)));
}

QTEST_GUILESS_MAIN(TestGpxTrackReader)
#include "tst_gpxtrackreader.moc"
