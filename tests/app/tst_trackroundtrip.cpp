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

/// The listed time of a point; gpsbabel leaves out the date of the first day
/// of 1970, from which the readers number the points of an untimed route.
qint64 listedPointTime(const Row &row)
{
    const QString time = row.value(QStringLiteral("Time"));
    if (!row.value(QStringLiteral("Date")).isEmpty() || time.isEmpty())
        return listedTime(row);
    return QTime::fromString(time, time.contains(QLatin1Char('.')) ? QStringLiteral("HH:mm:ss.zzz")
                                                                    : QStringLiteral("HH:mm:ss"))
        .msecsSinceStartOfDay();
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
            if (outFormat == QLatin1String("gpx"))
                QCOMPARE(listedPointTime(row), stored.at(3).toLongLong());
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
        // as no time; the GPX reader times such points anew.
        for (QStringList *list : {&expected, &storedAgain}) {
            for (QString &point : *list)
                point = point.section(QLatin1Char('|'), 0, 2);
        }
    }
    QCOMPARE(storedAgain, expected);
    QCOMPARE(storedWaypoints(database, again->dbRowId()), waypoints);
}

QTEST_MAIN(TestTrackRoundTrip)
#include "tst_trackroundtrip.moc"
