/*
 * Feeds malformed and entity-laden GPX and KML documents, and then valid ones with oversized
 * texts, to the track loaders. A marker file is written first, because the entity rows are built
 * from its path. Both tests pick the loader by the row's format: refused() wants no track and an
 * error of a fixed shape, longTextsAreCut() wants a track with shortened texts. Expected line
 * numbers count from the start of the whole document, so they depend on the lines that gpx() and
 * kml() put before the body.
 */
#include "TrackFileTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace TrackFileTestSupport;

// Broken and hostile track files: each is refused whole, with the line, the
// column and the reason, and nothing of it (or of files it names) comes in.
// Texts of any length come in cut.
class TestHostileTrackFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refused_data();
    void refused();
    void longTextsAreCut_data();
    void longTextsAreCut();

private:
    QTemporaryDir m_dir;
    // Set by initTestCase() and read by refused_data(), which Qt Test calls only after
    // initTestCase() has passed.
    QString m_markerPath;
};

namespace {

// Has to be a text that no test document contains itself, so that finding it in an error message
// proves that the file on disk was read.
const QByteArray marker = "MARKER-c0ffee-secret";

QByteArray gpxPoint(const QByteArray &attributes, const QByteArray &children = QByteArray())
{
    return gpx("<trk><trkseg>\n<trkpt " + attributes + ">" + children + "</trkpt>\n</trkseg></trk>");
}

QByteArray kmlLine(const QByteArray &coordinates)
{
    return kml("<Placemark><LineString>\n<coordinates>" + coordinates
               + "</coordinates>\n</LineString></Placemark>");
}

} // namespace

void TestHostileTrackFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_markerPath = m_dir.filePath(QStringLiteral("marker.txt"));
    // The file is flushed and closed when it goes out of scope at the end of this method, so the
    // marker is on disk before the first row is loaded.
    QFile file(m_markerPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(marker);
}

void TestHostileTrackFiles::refused_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("document");
    // Counted from 1. The column has no data of its own: refused() only requires that a number
    // stands there.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");

    // Points the entities at a file that really exists, so a row cannot pass merely because there
    // was nothing to load.
    const QByteArray markerUrl = "file://" + m_markerPath.toUtf8();
    // Refers to the entity xxe. Rows that declare it expect the declaration to be the fault, rows
    // that do not declare it expect the reference to be.
    const QByteArray wptBody = "<wpt lat=\"1\" lon=\"2\"><name>&xxe;</name></wpt>";
    const QString entities = QStringLiteral("declares entities");

    // GPX: the DTD comes first, so its line is that of the declaration's end.
    QTest::newRow("gpx billion laughs")
        << "gpx" << billionLaughs("gpx") + "<gpx><wpt lat=\"1\" lon=\"2\"><name>&lol9;</name></wpt></gpx>"
        << 12 << entities;
    QTest::newRow("gpx external entity")
        << "gpx"
        << "<!DOCTYPE gpx [\n<!ENTITY xxe SYSTEM \"" + markerUrl + "\">\n]>\n<gpx>" + wptBody + "</gpx>"
        << 3 << entities;
    QTest::newRow("gpx external parameter entity")
        << "gpx"
        << "<!DOCTYPE gpx [\n<!ENTITY % xxe SYSTEM \"" + markerUrl + "\">\n%xxe;\n]>\n<gpx>"
               + wptBody + "</gpx>"
        << 4 << entities;
    QTest::newRow("gpx undeclared entity") << "gpx" << gpx(wptBody) << 3 << "Entity 'xxe' not declared.";
    QTest::newRow("gpx undeclared entity with an external DTD")
        << "gpx"
        << "<!DOCTYPE gpx SYSTEM \"" + markerUrl + "\">\n<gpx>\n" + wptBody + "</gpx>" << 3
        << "Entity 'xxe' not declared.";
    QTest::newRow("gpx truncated")
        << "gpx" << gpxPoint("lat=\"1\" lon=\"2\"", "<ele>5</ele>").left(150) << 4
        << "Premature end of document.";
    QTest::newRow("gpx missing end tag")
        << "gpx" << gpx("<trk><trkseg>\n<trkpt lat=\"1\" lon=\"2\">\n</trkseg></trk>") << 5
        << "Opening and ending tag mismatch.";
    QTest::newRow("gpx desc holding an element")
        << "gpx" << gpx("<wpt lat=\"1\" lon=\"2\">\n<desc>a <b>bold</b></desc></wpt>") << 4
        << "Expected character data.";
    // NaN compares false with both bounds, so a check for "below -90 or above 90" alone would let
    // it pass.
    QTest::newRow("gpx NaN latitude") << "gpx" << gpxPoint("lat=\"NaN\" lon=\"2\"") << 4
                                      << "Latitude \"NaN\" is not a number from -90 to 90.";
    QTest::newRow("gpx inf longitude") << "gpx" << gpxPoint("lat=\"1\" lon=\"inf\"") << 4
                                       << "Longitude \"inf\" is not a number from -180 to 180.";
    QTest::newRow("gpx 91 degrees latitude") << "gpx" << gpxPoint("lat=\"91\" lon=\"2\"") << 4
                                             << "Latitude \"91\" is not a number from -90 to 90.";
    // Larger than the largest double, about 1.8e308, so this row tests an overflowing conversion
    // and not just the range.
    QTest::newRow("gpx 1e400 latitude") << "gpx" << gpxPoint("lat=\"1e400\" lon=\"2\"") << 4
                                        << "Latitude \"1e400\" is not a number from -90 to 90.";
    QTest::newRow("gpx missing lon") << "gpx" << gpxPoint("lat=\"1\"") << 4 << "Longitude missing.";
    QTest::newRow("gpx word for latitude") << "gpx" << gpxPoint("lat=\"north\" lon=\"2\"") << 4
                                           << "Latitude \"north\" is not a number from -90 to 90.";
    // 1e308 fits a double but not a float, whose largest value is about 3.4e38. Altitudes are held
    // as float, so the value has to be refused before it is narrowed.
    QTest::newRow("gpx 1e308 elevation") << "gpx" << gpxPoint("lat=\"1\" lon=\"2\"", "<ele>1e308</ele>")
                                         << 4 << "Elevation \"1e308\" is out of range.";
    QTest::newRow("gpx NaN elevation") << "gpx" << gpxPoint("lat=\"1\" lon=\"2\"", "<ele>nan</ele>")
                                       << 4 << "Elevation \"nan\" is out of range.";
    // Read, an absurd year would become the time of every later point of its
    // segment (a point's time never falls below its predecessor's).
    QTest::newRow("gpx six-digit year") << "gpx"
        << gpxPoint("lat=\"1\" lon=\"2\"", "<time>999999-12-31T23:59:59Z</time></trkpt>\n"
                    "<trkpt lat=\"1\" lon=\"2\"><time>2020-01-01T10:00:00Z</time>")
        << 4 << "Time \"999999-12-31T23:59:59Z\" is not a date and time from the year 1 to 9999.";
    // Here and in the next two rows only the start of the reason is given, which is enough because
    // refused() looks for it within the message.
    QTest::newRow("gpx year 0") << "gpx" << gpxPoint("lat=\"1\" lon=\"2\"", "<time>0000-06-01T10:00:00Z</time>")
        << 4 << "Time \"0000-06-01T10:00:00Z\" is not";
    QTest::newRow("gpx word as a waypoint's time") << "gpx"
        << gpx("<wpt lat=\"1\" lon=\"2\">\n<time>yesterday</time></wpt>") << 4 << "Time \"yesterday\" is not";
    // The date sits deep inside the waypoint's geocache extension, yet is held to the same check
    // as the time of a point.
    QTest::newRow("gpx broken geocache log date") << "gpx"
        << gpx("<wpt lat=\"1\" lon=\"2\"><groundspeak:cache xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\" id=\"1\">"
               "<groundspeak:logs><groundspeak:log id=\"4\">\n<groundspeak:date>broken</groundspeak:date></groundspeak:log></groundspeak:logs>"
               "</groundspeak:cache></wpt>") << 4 << "Time \"broken\" is not";
    QTest::newRow("gpx NaN waypoint latitude") << "gpx" << gpx("<wpt\nlat=\"nan\" lon=\"2\"/>") << 4
                                               << "Latitude \"nan\" is not a number from -90 to 90.";
    QTest::newRow("gpx inf waypoint elevation")
        << "gpx" << gpx("<wpt lat=\"1\" lon=\"2\">\n<ele>-inf</ele></wpt>") << 4
        << "Elevation \"-inf\" is out of range.";

    QTest::newRow("kml billion laughs")
        << "kml" << billionLaughs("kml") + "<kml><Document><name>&lol9;</name></Document></kml>" << 12
        << entities;
    QTest::newRow("kml external entity")
        << "kml"
        << "<!DOCTYPE kml [\n<!ENTITY xxe SYSTEM \"" + markerUrl + "\">\n]>\n<kml><name>&xxe;</name></kml>"
        << 3 << entities;
    QTest::newRow("kml undeclared entity") << "kml" << kml("<name>&xxe;</name>") << 3
                                           << "Entity 'xxe' not declared.";
    QTest::newRow("kml truncated") << "kml" << kmlLine("8,47 9,48").left(150) << 4
                                   << "Premature end of document.";
    QTest::newRow("kml missing end tag")
        << "kml" << kml("<Placemark><LineString>\n<coordinates>8,47\n</LineString></Placemark>") << 5
        << "Opening and ending tag mismatch.";
    QTest::newRow("kml coordinates holding an element") << "kml" << kmlLine("8,47 <b>9,48</b>")
                                                        << 4 << "Expected character data.";
    QTest::newRow("kml NaN longitude") << "kml" << kmlLine("8,47 nan,48") << 4
                                       << "Longitude \"nan\" is not a number from -180 to 180.";
    // With the longitude first, 91 is the latitude here; as a longitude it would be in range.
    QTest::newRow("kml 91 degrees latitude") << "kml" << kmlLine("8,91") << 4
                                             << "Latitude \"91\" is not a number from -90 to 90.";
    // The empty part between two commas counts as a value that is no number, so the file is
    // refused. A piece without a comma is skipped instead, as the KML reader's own test expects.
    QTest::newRow("kml missing latitude") << "kml" << kmlLine("8,,100") << 4
                                          << "Latitude \"\" is not a number from -90 to 90.";
    QTest::newRow("kml 1e308 altitude") << "kml" << kmlLine("8,47,1e308") << 4
                                        << "Elevation \"1e308\" is out of range.";
    QTest::newRow("kml inf point")
        << "kml" << kml("<Placemark><Point>\n<coordinates>inf,47</coordinates>\n</Point></Placemark>")
        << 4 << "Longitude \"inf\" is not a number from -180 to 180.";
}

void TestHostileTrackFiles::refused()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, document);
    QFETCH(int, line);
    QFETCH(QString, reason);

    // Any format but "gpx" goes to the KML loader, so a misspelt format in a row shows up as a
    // wrong error.
    const Loaded loaded = format == QLatin1String("gpx") ? loadGpx(document) : loadKml(document);
    QVERIFY2(!loaded.track, "a broken file must not read as a track");
    // Anchored at both ends: nothing may come before the position, and the reason has to be a
    // single line.
    static const QRegularExpression located(QStringLiteral("^Line (\\d+), column (\\d+): (.+)$"));
    const QRegularExpressionMatch match = located.match(loaded.error);
    QVERIFY2(match.hasMatch(), qPrintable(loaded.error));
    QCOMPARE(match.captured(1).toInt(), line);
    QVERIFY2(match.captured(3).contains(reason), qPrintable(loaded.error));
    // Matters for the entity rows: a refused file must not reveal the marker file's content
    // through its error message either.
    QVERIFY(!loaded.error.contains(QString::fromLatin1(marker)));
}

void TestHostileTrackFiles::longTextsAreCut_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("document");

    // A name whose 4096th character is the first half of a surrogate pair, and a
    // text of 2 MiB.
    const QByteArray name = QByteArray(4095, 'n') + "\xF0\x9F\x98\x80" + QByteArray(1 << 20, 'n');
    // The GPX document carries the name three times and this text four times, about 11 MiB in all,
    // and the KML document each of them three times, about 9 MiB.
    const QByteArray text = QByteArray(2 << 20, 't');
    const QByteArray texts = "<name>" + name + "</name><desc>" + text + "</desc>";
    // Metadata, waypoint and track carry the same texts, so the test shows that each target is
    // cut, not which source filled it.
    QTest::newRow("gpx") << "gpx"
        << gpx("<metadata>" + texts + "</metadata><wpt lat=\"1\" lon=\"2\">" + texts
               + "<groundspeak:cache xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\" id=\"1\">"
                 "<groundspeak:long_description>" + text + "</groundspeak:long_description></groundspeak:cache></wpt>"
                 "<trk>" + texts + "<trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>");
    const QByteArray kmlTexts = "<name>" + name + "</name><description>" + text + "</description>";
    // One point placemark and one line placemark, expected back as one waypoint and one segment.
    QTest::newRow("kml") << "kml"
        << kml(kmlTexts + "<Placemark>" + kmlTexts + "<Point><coordinates>2,1</coordinates></Point></Placemark>"
               "<Placemark>" + kmlTexts + "<LineString><coordinates>2,1 3,1</coordinates></LineString></Placemark>");
}

void TestHostileTrackFiles::longTextsAreCut()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, document);
    const Loaded loaded = format == QLatin1String("gpx") ? loadGpx(document) : loadKml(document);
    // Length alone is no fault: unlike the rows of refused(), these documents have to load.
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    const GpsTrack &track = *loaded.track;
    // The 4096th UTF-16 unit is the first half of the emoji's surrogate pair, so a plain cut at
    // 4096 would leave half a character at the end. The cut has to drop that half as well, which
    // leaves 4095.
    const QString name(4095, QLatin1Char('n'));
    // Of the 2097152 characters 65536 remain, so descriptions have a higher limit than names.
    const QString text(65536, QLatin1Char('t'));
    QCOMPARE(track.name(), name);
    QCOMPARE(track.description(), text);
    QCOMPARE(track.waypoints.size(), 1);
    QCOMPARE(track.waypoints.first()->name(), name);
    // With the geocache's long description after it, cut again.
    QCOMPARE(track.waypoints.first()->description(), text);
    QCOMPARE(track.segments.size(), 1);
    QCOMPARE(track.segments.first()->name, name);
    QCOMPARE(track.segments.first()->description, text);
    // The GPX row has one track point and the KML line two tuples; cutting the texts must not cost
    // a point.
    QCOMPARE(track.segments.first()->points.size(), format == QLatin1String("gpx") ? 1 : 2);
}

QTEST_GUILESS_MAIN(TestHostileTrackFiles)
#include "tst_hostiletrackfiles.moc"
