// A track file's way through the application, held against gpsbabel: our
// fixture converted by gpsbabel to GPX 1.0, GPX 1.1 and KML is imported into
// a real database file, whose rows match what gpsbabel lists of the file;
// opened, it shows one path element per point; exported, gpsbabel reads the
// stored values back; and the exported GPX imports as the same track.

#include "GpsbabelListing.h"
#include "TrackManagerTestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace GpsbabelListing;
using namespace TrackManagerTestSupport;

namespace {

// gpsbabel lists coordinates with 6 decimals and altitudes with 1.
constexpr double DegreeTolerance = 0.6e-6;
constexpr double AltitudeTolerance = 0.051;

/// Runs gpsbabel with @p arguments; its output.
QByteArray gpsbabel(const QStringList &arguments)
{
    const TrackFileTestSupport::Run result = TrackFileTestSupport::run(QStringLiteral(GPSBABEL_PROGRAM), arguments);
    if (!result.finished || result.exitCode != 0)
        qWarning("gpsbabel failed: %s", result.errors.constData());
    return result.output;
}

/// What gpsbabel counts in a file: track legs and routes, their points, waypoints.
struct Counts
{
    int segments = 0;
    int points = 0;
    int waypoints = 0;
};

Counts listedCounts(const QString &format, const QString &path)
{
    Counts counts;
    counts.points = listing(format, path, QStringLiteral("-t")).size() + listing(format, path, QStringLiteral("-r")).size();
    counts.waypoints = listing(format, path, QStringLiteral("-w")).size();
    // One garmin_txt record per route and, split by seg2trk, per track leg.
    const QByteArray legs = gpsbabel({QStringLiteral("-t"), QStringLiteral("-r"), QStringLiteral("-i"), format,
                                      QStringLiteral("-f"), path, QStringLiteral("-x"), QStringLiteral("track,seg2trk"),
                                      QStringLiteral("-o"), QStringLiteral("garmin_txt"), QStringLiteral("-F"),
                                      QStringLiteral("-")});
    for (const QByteArray &line : legs.split('\n')) {
        if (line.startsWith("Track\t") || line.startsWith("Route\t"))
            ++counts.segments;
    }
    return counts;
}

/// The time gpsbabel lists for a point whose stored time is @p stored: none
/// for the stand-in times of points that had none, which are written without.
qint64 expectedListedTime(qint64 stored)
{
    return TrackSegment::isRecordedTime(stored) ? stored : 0;
}

/// The stored points of track @p trackId in track order: latitude, longitude, altitude, time.
QStringList storedPoints(const QString &database, qlonglong trackId)
{
    return DatabaseTestSupport::rows(
        database, QStringLiteral("SELECT tp_lat, tp_lon, tp_alt, tp_time FROM TRACK_POINT JOIN TRACK_SEGMENT "
                                 "USING (segment_id) WHERE track_id = %1 "
                                 "ORDER BY seg_time, segment_id, tp_time, tp_id").arg(trackId));
}

/// The stored waypoints of track @p trackId: name, latitude, longitude.
QStringList storedWaypoints(const QString &database, qlonglong trackId)
{
    return DatabaseTestSupport::rows(
        database, QStringLiteral("SELECT poi_name, poi_lat, poi_lon FROM POI WHERE track_id = %1 ORDER BY poi_id")
                      .arg(trackId));
}

} // namespace

class TestTrackRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void trackWithoutTimesIsExportedWithoutTimes_data();
    void trackWithoutTimesIsExportedWithoutTimes();

private:
    /// The oldest emission @p spy holds, waited for when it holds none; empty on a timeout.
    static QVariantList waitFor(QSignalSpy &spy);

    QTemporaryDir m_home;
    QTemporaryDir m_files;
};

void TestTrackRoundTrip::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_files.isValid());
    const QString fixture = QStringLiteral(OMBRELIN_TRACKS_DATA_DIR "/tracks-and-routes.gpx");
    const QVector<QPair<QString, QString>> conversions = {
        {QStringLiteral("gpx,gpxver=1.0"), QStringLiteral("v10.gpx")},
        {QStringLiteral("gpx,gpxver=1.1"), QStringLiteral("v11.gpx")},
        // Without a placemark per track point, which would read as a waypoint.
        {QStringLiteral("kml,points=0"), QStringLiteral("converted.kml")},
    };
    for (const auto &conversion : conversions) {
        gpsbabel({QStringLiteral("-w"), QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("-i"),
                  QStringLiteral("gpx"), QStringLiteral("-f"), fixture, QStringLiteral("-o"), conversion.first,
                  QStringLiteral("-F"), m_files.filePath(conversion.second)});
        QVERIFY(QFile::exists(m_files.filePath(conversion.second)));
    }
}

QVariantList TestTrackRoundTrip::waitFor(QSignalSpy &spy)
{
    if (spy.isEmpty() && !spy.wait(20000))
        return {};
    return spy.takeFirst();
}

void TestTrackRoundTrip::roundTrip_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("format");
    QTest::newRow("GPX 1.0") << "v10.gpx" << "gpx";
    QTest::newRow("GPX 1.1") << "v11.gpx" << "gpx";
    QTest::newRow("KML") << "converted.kml" << "kml";
}

void TestTrackRoundTrip::roundTrip()
{
    QFETCH(QString, file);
    QFETCH(QString, format);
    const std::unique_ptr<MapHandlerFixture> fixture = freshFixture();
    TrackManagerObject *tracks = fixture->handler.getTrackManager();
    const QString database = databasePath(*fixture);
    QSignalSpy imported(tracks, &TrackManagerObject::trackImportFinished);
    QSignalSpy exported(tracks, &TrackManagerObject::trackExportFinished);
    QSignalSpy loaded(tracks, &TrackManagerObject::trackLoaded);

    // Imported: the rows match gpsbabel's counts.
    tracks->importTrack(m_files.filePath(file));
    QCOMPARE(waitFor(imported), (QVariantList{false, QStringLiteral("ok")}));
    QCOMPARE(tracks->count(), 1);
    QCOMPARE(rowCount(database, QStringLiteral("TRACKS")), 1);
    GpsTrack *track = tracks->at(0);
    const QString id = QString::number(track->dbRowId());
    const Counts listed = listedCounts(format, m_files.filePath(file));
    QCOMPARE(listed.segments, 5);
    QCOMPARE(rowCount(database, QStringLiteral("TRACK_SEGMENT WHERE track_id = ") + id), listed.segments);
    QCOMPARE(rowCount(database, QStringLiteral("TRACK_POINT")), listed.points);
    QCOMPARE(rowCount(database, QStringLiteral("POI WHERE track_id = ") + id), listed.waypoints);

    // Opened: one path element per point.
    tracks->openGpsTrackInMap(track);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first().at(1).value<QJSValue>().property(QStringLiteral("length")).toInt(), listed.points);

    // Exported: gpsbabel reads the stored values back.
    const QStringList points = storedPoints(database, track->dbRowId());
    const QStringList waypoints = storedWaypoints(database, track->dbRowId());
    QTemporaryDir out;
    for (const QString &outFormat : {QStringLiteral("gpx"), QStringLiteral("kml")}) {
        const QString path = out.filePath(QStringLiteral("exported.") + outFormat);
        tracks->exportTracks(track, path, outFormat);
        QCOMPARE(waitFor(exported), (QVariantList{false, QStringLiteral("ok")}));
        const QVector<Row> read = listing(outFormat, path, QStringLiteral("-t"));
        QCOMPARE(read.size(), points.size());
        for (int i = 0; i < read.size(); ++i) {
            const QStringList stored = points.at(i).split(QLatin1Char('|'));
            const Row &row = read.at(i);
            const QString where = outFormat + QStringLiteral(" point ") + QString::number(i);
            QVERIFY2(qAbs(row.value(QStringLiteral("Latitude")).toDouble() - stored.at(0).toDouble()) < DegreeTolerance,
                     qPrintable(where));
            QVERIFY2(qAbs(row.value(QStringLiteral("Longitude")).toDouble() - stored.at(1).toDouble()) < DegreeTolerance,
                     qPrintable(where));
            const QString altitude = row.value(QStringLiteral("Altitude"));
            if (!altitude.isEmpty() || stored.at(2).toDouble() != 0.0)
                QVERIFY2(qAbs(altitude.toDouble() - stored.at(2).toDouble()) < AltitudeTolerance, qPrintable(where));
            // KML carries no times.
            QCOMPARE(listedTime(row), outFormat == QLatin1String("gpx") ? expectedListedTime(stored.at(3).toLongLong())
                                                                      : 0);
        }
        const QVector<Row> readWaypoints = listing(outFormat, path, QStringLiteral("-w"));
        QCOMPARE(readWaypoints.size(), waypoints.size());
        for (int i = 0; i < readWaypoints.size(); ++i)
            QCOMPARE(readWaypoints.at(i).value(QStringLiteral("Name")), waypoints.at(i).section(QLatin1Char('|'), 0, 0));
    }

    // Imported again, the exported GPX is the same track.
    tracks->importTrack(out.filePath(QStringLiteral("exported.gpx")));
    QCOMPARE(waitFor(imported), (QVariantList{false, QStringLiteral("ok")}));
    QCOMPARE(tracks->count(), 2);
    GpsTrack *again = tracks->at(0) == track ? tracks->at(1) : tracks->at(0);
    QCOMPARE(again->name(), track->name());
    QCOMPARE(rowCount(database, QStringLiteral("TRACK_SEGMENT WHERE track_id = %1").arg(again->dbRowId())),
             listed.segments);
    QStringList expected = points;
    QStringList storedAgain = storedPoints(database, again->dbRowId());
    if (format == QLatin1String("kml")) {
        // The KML reader times untimed points from 0 s on, which GPX writes
        // without times; the GPX reader times such points from 1 s on.
        for (QStringList *list : {&expected, &storedAgain}) {
            for (QString &point : *list)
                point = point.section(QLatin1Char('|'), 0, 2);
        }
    }
    QCOMPARE(storedAgain, expected);
    QCOMPARE(storedWaypoints(database, again->dbRowId()), waypoints);
}

void TestTrackRoundTrip::trackWithoutTimesIsExportedWithoutTimes_data()
{
    QTest::addColumn<bool>("several");
    QTest::newRow("alone") << false;
    QTest::newRow("with a timed track") << true;
}

void TestTrackRoundTrip::trackWithoutTimesIsExportedWithoutTimes()
{
    QFETCH(bool, several);
    const std::unique_ptr<MapHandlerFixture> fixture = freshFixture();
    TrackManagerObject *tracks = fixture->handler.getTrackManager();
    const QString database = databasePath(*fixture);
    QSignalSpy imported(tracks, &TrackManagerObject::trackImportFinished);
    QSignalSpy exported(tracks, &TrackManagerObject::trackExportFinished);

    // A file whose points carry no time: the list shows no date and no duration for it.
    QTemporaryDir in;
    const QString untimedFile = in.filePath(QStringLiteral("untimed.gpx"));
    QByteArray points;
    for (int i = 0; i < 6; ++i) {
        points += "<trkpt lat=\"46." + QByteArray::number(100 + i) + "\" lon=\"7." + QByteArray::number(200 + i)
            + "\"><ele>" + QByteArray::number(500 + i) + "</ele></trkpt>\n";
        if (i == 2)
            points += "</trkseg><trkseg>\n";
    }
    {
        QFile file(untimedFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                   "<trk><name>Untimed</name><trkseg>\n" + points + "</trkseg></trk></gpx>\n");
    }
    tracks->importTrack(untimedFile);
    QCOMPARE(waitFor(imported), (QVariantList{false, QStringLiteral("ok")}));
    GpsTrack *untimed = tracks->at(0);
    QVERIFY(!untimed->hasRecordedTimes());
    const QStringList stored = storedPoints(database, untimed->dbRowId());
    QCOMPARE(stored.size(), 6);

    GpsTrack *timed = nullptr;
    if (several) {
        const QString walkFile = in.filePath(QStringLiteral("walk.gpx"));
        QFile file(walkFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(walkGpx(QStringLiteral("Walk"), 46.5, 7.5));
        file.close();
        tracks->importTrack(walkFile);
        QCOMPARE(waitFor(imported), (QVariantList{false, QStringLiteral("ok")}));
        timed = tracks->at(0) == untimed ? tracks->at(1) : tracks->at(0);
        QVERIFY(timed->hasRecordedTimes());
    }

    QTemporaryDir out;
    if (several) {
        for (GpsTrack *track : tracks->toList())
            track->set_checked(true);
        tracks->exportTracks(nullptr, out.filePath(QStringLiteral("ignored")), QStringLiteral("gpx"));
    } else {
        tracks->exportTracks(untimed, out.filePath(QStringLiteral("Untimed.gpx")), QStringLiteral("gpx"));
    }
    QCOMPARE(waitFor(exported), (QVariantList{false, QStringLiteral("ok")}));
    const QString untimedExport = out.filePath(QStringLiteral("Untimed.gpx"));
    QFile exportedFile(untimedExport);
    QVERIFY(exportedFile.open(QIODevice::ReadOnly));
    const QByteArray written = exportedFile.readAll();
    QVERIFY(!written.contains("<time>"));
    QVERIFY(!written.contains("1970-"));

    // gpsbabel reads every point, and no time.
    const QVector<Row> listed = listing(QStringLiteral("gpx"), untimedExport, QStringLiteral("-t"));
    QCOMPARE(listed.size(), stored.size());
    for (const Row &row : listed) {
        QCOMPARE(row.value(QStringLiteral("Date")), QString());
        QCOMPARE(row.value(QStringLiteral("Time")), QString());
    }
    if (several) {
        // The timed track beside it keeps its times.
        const QString walkExport = out.filePath(QStringLiteral("Walk.gpx"));
        const QStringList walkPoints = storedPoints(database, timed->dbRowId());
        const QVector<Row> walk = listing(QStringLiteral("gpx"), walkExport, QStringLiteral("-t"));
        QCOMPARE(walk.size(), walkPoints.size());
        for (int i = 0; i < walk.size(); ++i)
            QCOMPARE(listedTime(walk.at(i)), walkPoints.at(i).section(QLatin1Char('|'), 3).toLongLong());
    }

    // Read back, the track is the same, stand-in times included.
    tracks->importTrack(untimedExport);
    QCOMPARE(waitFor(imported), (QVariantList{false, QStringLiteral("ok")}));
    GpsTrack *again = nullptr;
    for (GpsTrack *track : tracks->toList()) {
        if (track != untimed && track != timed)
            again = track;
    }
    QVERIFY(again);
    QVERIFY(!again->hasRecordedTimes());
    QCOMPARE(storedPoints(database, again->dbRowId()), stored);
    QCOMPARE(rowCount(database, QStringLiteral("TRACK_SEGMENT WHERE track_id = %1").arg(again->dbRowId())), 2);
}

QTEST_MAIN(TestTrackRoundTrip)
#include "tst_trackroundtrip.moc"
