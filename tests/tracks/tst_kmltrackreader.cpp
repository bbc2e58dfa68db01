/*
 * Tests KML in both directions: documents are loaded and the resulting track is inspected, and
 * tracks are saved and the text, or the track read back from it, is compared. On reading, line
 * placemarks become segments and point placemarks become waypoints. Line points get their times
 * from a clock that advances one second per point, as the writer puts no times into the file. A
 * round trip therefore loses the times, and also waypoints without a valid position and altitude
 * digits past the second decimal.
 */
#include "TrackFileTestSupport.h"

#include <QDateTime>
#include <QtTest>

using namespace TrackFileTestSupport;

// What a KML document reads as, and what the KML writer writes.
class TestKmlTrackReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineCoordinates_data();
    void lineCoordinates();
    void clockRunsOverTheDocument();
    void pointPlacemarks();
    void waypointLimit();
    void namesAndDescriptions();
    void notKml_data();
    void notKml();
    void writtenDocument();
    void writeAndReadBack();
    void unnamedTrackIsNamedAfterNowOnReading();
};

void TestKmlTrackReader::lineCoordinates_data()
{
    QTest::addColumn<QByteArray>("coordinates");
    QTest::addColumn<QString>("points"); // "lon,lat,alt" joined by ";"

    // The second tuple has no altitude and reads as 0.
    QTest::newRow("two tuples, one space") << QByteArray("8.1,47.1,400 8.2,47.2")
                                           << "8.1,47.1,400;8.2,47.2,0";
    QTest::newRow("two spaces") << QByteArray("8.1,47.1,400  8.2,47.2") << "8.1,47.1,400;8.2,47.2,0";
    // Line breaks separate tuples just as spaces do, and those before the first and after the last
    // tuple must not yield points.
    QTest::newRow("one tuple per line, as gpsbabel writes")
        << QByteArray("\n8.1,47.1,400.00\n8.2,47.2,401.50\n") << "8.1,47.1,400;8.2,47.2,401.5";
    QTest::newRow("CR LF line ends") << QByteArray("8.1,47.1,1\r\n8.2,47.2,2\r\n")
                                     << "8.1,47.1,1;8.2,47.2,2";
    QTest::newRow("indented with tabs and spaces")
        << QByteArray("\n\t\t  8.1,47.1,1\n\t\t  8.2,47.2,2\n\t") << "8.1,47.1,1;8.2,47.2,2";
    // A piece without a comma is no tuple and is passed over. A tuple whose latitude or longitude
    // is no number refuses the whole file instead, as the tests of hostile files show.
    QTest::newRow("piece without comma is skipped") << QByteArray("8.1,47.1 junk 8.2,47.2")
                                                    << "8.1,47.1,0;8.2,47.2,0";
    // Only the altitude is treated this leniently, and only when it is no number at all: 1e308
    // still refuses the file.
    QTest::newRow("unparseable altitude gives 0") << QByteArray("8.1,47.1,high")
                                                  << "8.1,47.1,0";
    QTest::newRow("fourth part ignored") << QByteArray("8.1,47.1,5,9") << "8.1,47.1,5";
    // Blank coordinates still make a segment, one without points: lineCoordinates() asks for one
    // segment before it compares the empty list.
    QTest::newRow("empty") << QByteArray("   ") << "";
}

void TestKmlTrackReader::lineCoordinates()
{
    QFETCH(QByteArray, coordinates);
    QFETCH(QString, points);

    const Loaded loaded = loadKml(kml("<Placemark><name>Line</name><LineString><coordinates>"
                                      + coordinates + "</coordinates></LineString></Placemark>"));
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    QCOMPARE(loaded.track->segments.size(), 1);
    // The default number format drops trailing zeros, so 401.50 in the file compares as 401.5.
    QStringList read;
    for (const TrackPoint *p : loaded.track->segments.first()->points)
        read.append(QStringLiteral("%1,%2,%3").arg(p->longitude).arg(p->latitude).arg(p->altitude));
    QCOMPARE(read.join(QLatin1Char(';')), points);
}

// The clock does not start again with a new placemark: the first line takes 0 and 1000 ms, and the
// only point of the second line gets 2000. The point placemark between them uses up no second, and
// its waypoint has the time 0.
void TestKmlTrackReader::clockRunsOverTheDocument()
{
    const Loaded loaded = loadKml(kml(R"(
        <Placemark><LineString><coordinates>8.1,47.1 8.2,47.2</coordinates></LineString></Placemark>
        <Placemark><Point><coordinates>8,47</coordinates></Point></Placemark>
        <Placemark><LineString><coordinates>8.3,47.3</coordinates></LineString></Placemark>)"));
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    const QList<const TrackPoint *> points = allPoints(*loaded.track);
    QCOMPARE(points.size(), 3);
    QCOMPARE(points.at(0)->time, qint64(0));
    QCOMPARE(points.at(1)->time, qint64(1000));
    QCOMPARE(points.at(2)->time, qint64(2000));
    QCOMPARE(loaded.track->waypoints.first()->time(), qlonglong(0));
}

void TestKmlTrackReader::pointPlacemarks()
{
    // Four placemarks give two waypoints. White space around the coordinates does no harm, while
    // the polygon and the point without a comma add nothing and cause no error.
    const Loaded loaded = loadKml(kml(R"(
        <Placemark><name>Hut</name><description>Warm</description>
          <Point><coordinates>
              8.5,47.25,1234.5
          </coordinates></Point></Placemark>
        <Placemark><Point><coordinates>	8.6,47.3</coordinates></Point></Placemark>
        <Placemark><name>Area</name><Polygon><outerBoundaryIs><LinearRing>
          <coordinates>8,47 9,47 9,48 8,47</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>
        <Placemark><name>No comma</name><Point><coordinates>8.7</coordinates></Point></Placemark>)"));
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    // The polygon's ring has a coordinates element too, so this makes sure that it is not taken
    // for a line.
    QVERIFY(loaded.track->segments.isEmpty());
    const QList<TrackWaypoint *> list = loaded.track->waypoints;
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0)->name(), QStringLiteral("Hut"));
    QCOMPARE(list.at(0)->description(), QStringLiteral("Warm"));
    QCOMPARE(list.at(0)->longitude(), 8.5);
    QCOMPARE(list.at(0)->latitude(), 47.25);
    QCOMPARE(list.at(0)->altitude(), 1234.5f);
    QCOMPARE(list.at(0)->wp_cat_id(), qlonglong(-1));
    // The second placemark has neither name nor altitude, and must not keep "Hut" and 1234.5 from
    // the one before.
    QCOMPARE(list.at(1)->name(), QString());
    QCOMPARE(list.at(1)->altitude(), 0.0f);
}

// The second argument of loadKml() switches the limit on. Of 6000 waypoints the first 5000 then
// remain, named 0 to 4999, and the rest are dropped without an error. The line comes last in the
// document, so its segment shows that reading goes on beyond the limit.
void TestKmlTrackReader::waypointLimit()
{
    QByteArray body;
    for (int i = 0; i < 6000; ++i)
        body += "<Placemark><name>" + QByteArray::number(i)
            + "</name><Point><coordinates>8,47</coordinates></Point></Placemark>\n";
    body += "<Placemark><LineString><coordinates>8,47 9,48</coordinates></LineString></Placemark>";

    const Loaded limited = loadKml(kml(body), true);
    QVERIFY2(limited.track, qPrintable(limited.error));
    QCOMPARE(limited.track->waypoints.size(), 5000);
    QCOMPARE(limited.track->waypoints.last()->name(), QStringLiteral("4999"));
    QCOMPARE(limited.track->segments.size(), 1);
    QCOMPARE(loadKml(kml(body), false).track->waypoints.size(), 6000);
}

void TestKmlTrackReader::namesAndDescriptions()
{
    // Document, folder and placemark can each have a name and a description. The track takes those
    // of the document; the folder's go neither to the track nor to the unnamed placemark inside
    // it.
    const Loaded loaded = loadKml(kml(R"(
        <name>Doc</name><description>About</description>
        <Folder><name>Folder</name><description>Folder text</description>
          <Placemark><name>A</name><description>a</description>
            <LineString><coordinates>8,47</coordinates></LineString></Placemark>
          <Placemark><LineString><coordinates>8,47</coordinates></LineString></Placemark>
        </Folder>)"));
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    QCOMPARE(loaded.track->name(), QStringLiteral("Doc"));
    QCOMPARE(loaded.track->description(), QStringLiteral("About"));
    QCOMPARE(loaded.track->segments.at(0)->name, QStringLiteral("A"));
    QCOMPARE(loaded.track->segments.at(0)->description, QStringLiteral("a"));
    // The second segment must not inherit the texts of the first either.
    QCOMPARE(loaded.track->segments.at(1)->name, QString());
    QCOMPARE(loaded.track->segments.at(1)->description, QString());
}

void TestKmlTrackReader::notKml_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("error");
    // Well-formed XML without a kml element gives an error without a position, unlike the
    // undecodable bytes in the last row.
    QTest::newRow("gpx") << gpx("<wpt lat=\"1\" lon=\"1\"/>") << "The file holds no <kml> element.";
    QTest::newRow("placemark without kml")
        << QByteArray("<Document><Placemark><name>x</name><Point><coordinates>8,47</coordinates>"
                      "</Point></Placemark></Document>")
        << "The file holds no <kml> element.";
    // The byte 0x89 cannot start a UTF-8 sequence, so the error is at the very first column. The
    // length of 8 leaves out the literal's closing zero.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n", 8)
                            << "Line 1, column 1: Encountered incorrectly encoded content.";
}

void TestKmlTrackReader::notKml()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, error);
    const Loaded loaded = loadKml(document);
    QVERIFY(!loaded.track);
    QCOMPARE(loaded.error, error);
}

void TestKmlTrackReader::writtenDocument()
{
    GpsTrack track(0, QStringLiteral("Ride"), QStringLiteral("Sunday"));
    // The constructor takes the latitude first and the file has the longitude first, so 47.5 and
    // 8.25 have to appear swapped in the text checked below.
    track.qmlWaypoints()->append(new TrackWaypoint(47.5, 8.25, -1, QStringLiteral("Hut"),
                                                   QStringLiteral("Warm"), QString(), 1234.567f));
    auto *segment = new TrackSegment();
    segment->name = QStringLiteral("Leg");
    // point() takes latitude, longitude, altitude and time. The second point checks that negative
    // values keep their signs through the swap.
    segment->points = {point(47.1, 8.1, 400, 0), point(-33.9, 151.2, -2.5, 0)};
    track.segments.append(segment);

    KMLTrackReader writer;
    const QString written = QString::fromUtf8(save(writer, &track));
    QVERIFY(written.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")));
    QVERIFY(written.contains(QStringLiteral("<kml xmlns=\"http://earth.google.com/kml/2.2\">")));
    QVERIFY(written.contains(QStringLiteral("<Document>\n        <!--Created with Ombrelin. ")));
    QVERIFY(written.contains(QStringLiteral("<name>Ride</name>")));
    QVERIFY(written.contains(QStringLiteral("<description>Sunday</description>")));
    // Positions have eleven decimals and altitudes two, so 1234.567 is rounded to 1234.57.
    QVERIFY(written.contains(
        QStringLiteral("<coordinates>8.25000000000,47.50000000000,1234.57</coordinates>")));
    // A single space separates the tuples.
    QVERIFY(written.contains(QStringLiteral(
        "<coordinates>8.10000000000,47.10000000000,400.00 151.20000000000,-33.90000000000,-2.50"
        "</coordinates>")));
    QVERIFY(!written.contains(QStringLiteral("<time")));
}

void TestKmlTrackReader::writeAndReadBack()
{
    // The ampersand and the opening angle bracket have to be escaped on writing, or the result
    // would not parse. The emoji takes two UTF-16 units, which have to stay together.
    GpsTrack track(1714550400000, QStringLiteral("A & B <c> \"d\" 😀"), QStringLiteral("Desc"));
    track.qmlWaypoints()->append(new TrackWaypoint(47.5, 8.25, -1, QStringLiteral("W1"),
                                                   QStringLiteral("d1"), QString(), 12.344f));
    // -200 is outside the range of both coordinates, and the reader refuses a file with such a
    // value. The writer has to leave this waypoint out, which the count of one after reading
    // confirms.
    track.qmlWaypoints()->append(new TrackWaypoint(-200, -200, -1, QStringLiteral("unplaced")));
    auto *first = new TrackSegment();
    first->name = QStringLiteral("S1");
    first->description = QStringLiteral("first");
    // These two points have real times so that the loss shows: after reading, the points count
    // from 0 again.
    first->points = {point(47.1, 8.1, 400.126f, 1714550400000),
                     point(47.2, 8.2, 401, 1714550401000)};
    auto *second = new TrackSegment();
    second->points = {point(47.3, 8.3, 0, 0)};
    track.segments = {first, second};

    KMLTrackReader writer;
    const Loaded back = loadKml(save(writer, &track));
    QVERIFY2(back.track, qPrintable(back.error));
    QCOMPARE(back.track->name(), track.name());
    QCOMPARE(back.track->description(), QStringLiteral("Desc"));
    QCOMPARE(back.track->waypoints.size(), 1);
    QCOMPARE(back.track->waypoints.at(0)->name(), QStringLiteral("W1"));
    // 12.344 was written as 12.34, just as 400.126 comes back as 400.13 below. The positions
    // compare exactly, because eleven decimals hold them in full.
    QCOMPARE(back.track->waypoints.at(0)->altitude(), 12.34f);
    QCOMPARE(back.track->segments.size(), 2);
    QCOMPARE(back.track->segments.at(0)->name, QStringLiteral("S1"));
    QCOMPARE(back.track->segments.at(0)->description, QStringLiteral("first"));
    const QList<const TrackPoint *> points = allPoints(*back.track);
    QCOMPARE(points.size(), 3);
    QCOMPARE(points.at(0)->latitude, 47.1);
    QCOMPARE(points.at(0)->altitude, 400.13f);
    QCOMPARE(points.at(2)->longitude, 8.3);
    // The third line point of the document, hence two seconds, although it was saved with the time
    // 0.
    QCOMPARE(points.at(2)->time, qint64(2000));
}

// An empty name is left out on writing, yet the track read from such a file has one. The test asks
// only that it is not empty, not what it says.
void TestKmlTrackReader::unnamedTrackIsNamedAfterNowOnReading()
{
    GpsTrack track;
    KMLTrackReader writer;
    const QByteArray written = save(writer, &track);
    QVERIFY(!written.contains("<name>"));
    const Loaded back = loadKml(written);
    QVERIFY2(back.track, qPrintable(back.error));
    QVERIFY(!back.track->name().isEmpty());
}

QTEST_GUILESS_MAIN(TestKmlTrackReader)
#include "tst_kmltrackreader.moc"
