/*
 * Runs gpsbabel and xmllint as separate programs and compares their answers with the track objects
 * in memory. In the reading direction a fixture goes through gpsbabel into another format or is
 * taken as it is, and both sides then read that same file, so whatever a conversion loses is
 * missing on both. In the writing direction a track built in code is saved, checked by xmllint and
 * listed by gpsbabel. Both directions share the comparison helpers, which walk points and
 * waypoints in file order and leave out times where the format doesn't carry them.
 */
#include "CheckedCalls.h"
#include "GpsbabelListing.h"
#include "GroundSpeakCachePoint.h"
#include "TrackFileTestSupport.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace GpsbabelListing;
using namespace TrackFileTestSupport;

// Track files held against gpsbabel, an independent reader and writer: what
// gpsbabel writes we read to the values gpsbabel itself lists, and what we
// write gpsbabel reads back to the values we wrote. xmllint checks that our
// files are well-formed XML.
class TestTrackFileInterop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fromGpsbabel_data();
    void fromGpsbabel();
    void toGpsbabel_data();
    void toGpsbabel();

private:
    QTemporaryDir m_dir;
};

namespace {

/// The points of each `trk` and `rte` of a GPX file: which kind and how many.
QVector<QPair<QString, int>> gpxBlocks(const QString &path)
{
    // A block covers a whole track, not a segment: a trk with segments of 4 and 3 points counts as
    // one block of 7. Points belong to the block opened last, so a trkpt or rtept must stand
    // inside a trk or rte. An empty track stays in the list with 0.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&file);
    QVector<QPair<QString, int>> blocks;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = reader.name().toString();
        if (name == QLatin1String("trk") || name == QLatin1String("rte"))
            blocks.append({name, 0});
        else if (name == QLatin1String("trkpt") || name == QLatin1String("rtept"))
            ++blocks.last().second;
    }
    return blocks;
}

// gpsbabel lists coordinates with 6 decimals and altitudes with 1.
constexpr double DegreeTolerance = 0.6e-6;
// Half of the last listed digit plus a little for rounding: 2075.25 may be listed as 2075.2 or
// 2075.3, both 0.05 away.
constexpr double ListedAltitudeTolerance = 0.051;

// A failed check returns from this function alone, so callers wrap the call in CHECKED. The column
// "No" goes into the message to tell which row differs.
void comparePosition(const Row &row, double latitude, double longitude, float altitude,
                     const QString &what)
{
    const QString where = what + QStringLiteral(": ") + row.value(QStringLiteral("No"));
    QVERIFY2(qAbs(row.value(QStringLiteral("Latitude")).toDouble() - latitude) < DegreeTolerance,
             qPrintable(where));
    QVERIFY2(qAbs(row.value(QStringLiteral("Longitude")).toDouble() - longitude) < DegreeTolerance,
             qPrintable(where));
    const QString listedAltitude = row.value(QStringLiteral("Altitude"));
    // Rows without a listed altitude are compared by position alone.
    if (!listedAltitude.isEmpty()) {
        QVERIFY2(qAbs(listedAltitude.toDouble() - double(altitude)) < ListedAltitudeTolerance,
                 qPrintable(where + QStringLiteral(" altitude ") + listedAltitude));
    }
}

/// The UTC text gpsbabel lists for the latest "Found it" log; "" for none.
QString lastFound(const GroundSpeakCachePoint &cache)
{
    // Takes the maximum because the logs may come in any order. Dates are milliseconds since the
    // epoch, and 0 stands for no find. The text has whole seconds, so a log at 17:00:00.250 gives
    // 17:00:00.
    qint64 latest = 0;
    for (const QVariant &entry : cache.logs) {
        const auto log = entry.value<GroundSpeakCachePointLog>();
        if (log.type == QLatin1String("Found it"))
            latest = qMax(latest, log.date);
    }
    return latest == 0 ? QString()
                       : QDateTime::fromMSecsSinceEpoch(latest, Qt::UTC)
                             .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

void compareGeocache(const Row &row, const TrackWaypoint *waypoint)
{
    const QVariant stored = waypoint->specialFields().value(GroundSpeakCachePoint::specialFieldsKey);
    // Checked first, because value() on an invalid variant would give a default cache and the
    // mismatches below would hide that the data is missing altogether.
    QVERIFY2(stored.isValid(), qPrintable(waypoint->name()));
    const auto cache = stored.value<GroundSpeakCachePoint>();
    const auto listed = [&row](const char *column) { return row.value(QLatin1String(column)); };
    const auto flag = [](bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); };
    QCOMPARE(QString::number(cache.id), listed("GCID"));
    QCOMPARE(cache.type, listed("Type"));
    QCOMPARE(cache.container, listed("Container"));
    QCOMPARE(cache.difficulty, listed("Difficulty").toFloat());
    QCOMPARE(cache.terrain, listed("Terrain").toFloat());
    QCOMPARE(flag(cache.archived), listed("Archived"));
    QCOMPARE(flag(cache.available), listed("Available"));
    // The column called "Placer" is held against the owner, and the ID below against the owner's
    // ID.
    QCOMPARE(cache.owner, listed("Placer"));
    QCOMPARE(QString::number(cache.owner_id), listed("Placer ID"));
    QCOMPARE(cache.encoded_hints, listed("Hint"));
    const QString found = listed("Last Found");
    // A date in 1970 is what gpsbabel lists for a cache without a find, so there is nothing to
    // compare.
    if (!found.startsWith(QLatin1String("1970")))
        QCOMPARE(lastFound(cache), found);
}

/// Compares positions and names, and with @p gpx also times and geocache data.
void compareWaypoints(const GpsTrack &track, const QVector<Row> &rows, bool gpx)
{
    // Ends the comparison on a different count, which keeps at(i) in range below.
    QCOMPARE(track.waypoints.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const TrackWaypoint *waypoint = track.waypoints.at(i);
        const Row &row = rows.at(i);
        CHECKED(comparePosition(row, waypoint->latitude(), waypoint->longitude(), waypoint->altitude(),
                                QStringLiteral("waypoint")));
        QCOMPARE(waypoint->name(), row.value(QStringLiteral("Name")));
        if (gpx)
            QCOMPARE(waypoint->time(), listedTime(row));
        // An ordinary waypoint has no GCID in its row and no geocache data to look for.
        if (gpx && !row.value(QStringLiteral("GCID")).isEmpty())
            CHECKED(compareGeocache(row, waypoint));
    }
}

void comparePoints(const QList<const TrackPoint *> &points, const QVector<Row> &rows, bool timed)
{
    QCOMPARE(points.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const TrackPoint *p = points.at(i);
        CHECKED(comparePosition(rows.at(i), p->latitude, p->longitude, p->altitude, QStringLiteral("point")));
        const qint64 time = listedTime(rows.at(i));
        if (timed && time != 0)
            QCOMPARE(p->time, time);
    }
}

} // namespace

void TestTrackFileInterop::initTestCase()
{
    // The rows share this folder. File names are made from format and fixture, so no row
    // overwrites the file of another.
    QVERIFY(m_dir.isValid());
}

void TestTrackFileInterop::fromGpsbabel_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("output"); // gpsbabel's output format; empty for the fixture itself

    for (const char *fixture : {"tracks-and-routes.gpx", "geocache.gpx"}) {
        // gpsbabel takes options after a comma in the format name. Two fixtures with five outputs
        // each make ten rows.
        for (const char *output : {"", "gpx", "gpx,gpxver=1.1", "kml", "kml,points=0"}) {
            QTest::addRow("%s %s", fixture, *output ? output : "as it is")
                << QString::fromLatin1(fixture) << QString::fromLatin1(output);
        }
    }
}

void TestTrackFileInterop::fromGpsbabel()
{
    QFETCH(QString, fixture);
    QFETCH(QString, output);

    const QString source = QStringLiteral(OMBRELIN_TEST_DATA_DIR "/") + fixture;
    QString path = source;
    const bool kml = output.startsWith(QLatin1String("kml"));
    if (!output.isEmpty()) {
        // Works on a copy, since replace() changes the string in place and output is still needed
        // unchanged for the -o argument. "gpx,gpxver=1.1" with geocache.gpx becomes
        // "gpx_gpxver=1.1-geocache.gpx.gpx".
        path = m_dir.filePath(QString(output).replace(QLatin1Char(','), QLatin1Char('_'))
                              + QLatin1Char('-') + fixture
                              + (kml ? QStringLiteral(".kml") : QStringLiteral(".gpx")));
        const Run converted =
            run(QStringLiteral(GPSBABEL_PROGRAM),
                {QStringLiteral("-w"), QStringLiteral("-r"), QStringLiteral("-t"),
                 QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"), source,
                 QStringLiteral("-o"), output, QStringLiteral("-F"), path});
        QVERIFY2(converted.finished && converted.exitCode == 0, converted.errors.constData());
    }

    const Loaded loaded = loadFile(path);
    QVERIFY2(loaded.track, qPrintable(loaded.error));
    const GpsTrack &track = *loaded.track;
    const QString format = kml ? QStringLiteral("kml") : QStringLiteral("gpx");

    if (kml) {
        // Every line string, of tracks and routes alike, in document order;
        // KML carries no point times here.
        CHECKED(comparePoints(allPoints(track), listing(format, path, QStringLiteral("-t")), false));
    } else {
        // Segments come in document order; gpsbabel lists tracks and routes apart.
        const QVector<Row> tracks = listing(format, path, QStringLiteral("-t"));
        const QVector<Row> routes = listing(format, path, QStringLiteral("-r"));
        QVector<Row> expected;
        int nextTrackPoint = 0;
        int nextRoutePoint = 0;
        for (const auto &block : gpxBlocks(path)) {
            const bool route = block.first == QLatin1String("rte");
            // A reference, so that the addition below moves the right counter on. With blocks trk
            // 7, rte 3 and trk 2 the expected rows are track points 0 to 6, route points 0 to 2,
            // then track points 7 and 8.
            int &next = route ? nextRoutePoint : nextTrackPoint;
            expected += (route ? routes : tracks).mid(next, block.second);
            next += block.second;
        }
        // mid() quietly returns fewer rows when a list runs short and leaves extra ones unseen.
        // These two checks make sure that both listings were used up exactly.
        QCOMPARE(nextTrackPoint, tracks.size());
        QCOMPARE(nextRoutePoint, routes.size());
        CHECKED(comparePoints(allPoints(track), expected, true));
    }
    // The last statement, so a failure inside needs no CHECKED to stop this function.
    compareWaypoints(track, listing(format, path, QStringLiteral("-w")), !kml);
}

void TestTrackFileInterop::toGpsbabel_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("gpx") << "gpx";
    QTest::newRow("kml") << "kml";
}

void TestTrackFileInterop::toGpsbabel()
{
    QFETCH(QString, format);

    GpsTrack track(0, QStringLiteral("Ours & theirs"), QStringLiteral("Written by us"));
    // Markup characters, both kinds of quotes, a character outside the 16-bit range and a control
    // character that XML 1.0 can't hold even when escaped. The writer has to drop that last one
    // and keep the rest, which gives the cleaned text.
    const QString tricky = QStringLiteral("Fish & <chips> \"quoted\" 'single' 😀") + QChar(0x07)
        + QStringLiteral(" end");
    const QString cleaned = QStringLiteral("Fish & <chips> \"quoted\" 'single' 😀 end");
    track.qmlWaypoints()->append(new TrackWaypoint(46.5581, 7.97945, -1, tricky, tricky,
                                                   QString(), 2061.3f, 1717226100250));
    track.qmlWaypoints()->append(new TrackWaypoint(-33.85678, 151.21529, -1,
                                                   QStringLiteral("Opera"), QString(), QString(),
                                                   4.5f, 1717279200000));
    auto *first = new TrackSegment();
    // The altitudes 1e6 and 0.0000123 are ones that Qt's default number format would write with an
    // exponent. Together with the negative altitude and the southern latitude of the second
    // segment they try the number output at its edges.
    first->points = {point(46.5581, 7.97945, 2061.3f, 1717226100000),
                     point(46.55921, 7.97512, 2075.25f, 1717226190124),
                     point(46.56033, 7.97124, 1e6f, 1717226266000)};
    auto *second = new TrackSegment();
    second->points = {point(-33.85678, 151.21529, -1.5f, 1717279200000),
                      point(-33.85891, 151.21401, 0.0000123f, 1717279260001)};
    track.segments = {first, second};

    std::unique_ptr<AbstractTrackReader> writer(
        AbstractTrackReader::getReaderForFormat(format, false, false));
    const QString path = m_dir.filePath(QStringLiteral("ours.") + format);
    {
        // The inner block closes the file, so that xmllint and gpsbabel find it complete.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY2(writer->saveTrack(&file, &track), qPrintable(writer->errorString()));
    }

    // --noout makes xmllint parse the file without printing it; a file that isn't well-formed
    // gives a non-zero exit code.
    const Run lint = run(QStringLiteral(XMLLINT_PROGRAM), {QStringLiteral("--noout"), path});
    QVERIFY2(lint.finished && lint.exitCode == 0, lint.errors.constData());

    const bool gpx = format == QLatin1String("gpx");
    // Puts the points of both segments into one list in writing order, since gpsbabel's listing is
    // compared as one run of rows without segments.
    QList<const TrackPoint *> written;
    for (const TrackSegment *segment : qAsConst(track.segments)) {
        for (const TrackPoint *p : segment->points)
            written += p;
    }
    CHECKED(comparePoints(written, listing(format, path, QStringLiteral("-t")), gpx));

    const QVector<Row> waypoints = listing(format, path, QStringLiteral("-w"));
    // Must hold before the rows are reached by index.
    QCOMPARE(waypoints.size(), 2);
    QCOMPARE(waypoints.at(0).value(QStringLiteral("Name")), cleaned);
    QCOMPARE(waypoints.at(1).value(QStringLiteral("Name")), QStringLiteral("Opera"));
    CHECKED(comparePosition(waypoints.at(0), 46.5581, 7.97945, 2061.3f, QStringLiteral("waypoint")));
    CHECKED(comparePosition(waypoints.at(1), -33.85678, 151.21529, 4.5f, QStringLiteral("waypoint")));
    if (gpx) {
        // Waypoint times keep their milliseconds on the way through GPX; the .250 s of the first
        // one would show a writer that rounds to seconds.
        QCOMPARE(listedTime(waypoints.at(0)), qint64(1717226100250));
        QCOMPARE(listedTime(waypoints.at(1)), qint64(1717279200000));
    }
}

QTEST_GUILESS_MAIN(TestTrackFileInterop)
#include "tst_trackfileinterop.moc"
