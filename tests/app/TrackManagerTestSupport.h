#pragma once

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "DatabaseTestSupport.h"
#include "TrackManagerObject.h"

#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <GpxTrackReader.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackWaypoint.h>

#include <QFile>
#include <QProcess>
#include <QVector>

#include <memory>

// Tracks in a map handler's list and database, and the database file seen
// from outside, for the tests of the track manager and the drawing tools.
namespace TrackManagerTestSupport {

/// A fresh interface lifetime on an empty database in the settings' folders.
inline std::unique_ptr<MapHandlerFixture> freshFixture()
{
    QFile::remove(GlobalSettings::getInstance()->mainDatabasePath() + QStringLiteral("/maindb.sqlite"));
    return std::make_unique<MapHandlerFixture>();
}

inline QString databasePath(MapHandlerFixture &fixture)
{
    return fixture.handler.getDatabaseManager()->databaseFilePath();
}

/**
 * A new track named @p name at @p time with one segment per entry of
 * @p segmentSizes, holding that many points a second apart along a line from
 * (@p latitude, 8.0); not stored.
 */
inline GpsTrack *makeTrack(const QString &name, qint64 time, const QVector<int> &segmentSizes,
                           double latitude = 47.0)
{
    auto *track = new GpsTrack(time, name);
    qint64 pointTime = time;
    int n = 0;
    for (const int size : segmentSizes) {
        auto *segment = new TrackSegment();
        for (int i = 0; i < size; ++i, ++n, pointTime += 1000) {
            segment->points.append(new TrackPoint(latitude + n * 0.001, 8.0 + n * 0.001, float(400 + n),
                                                  pointTime, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1));
        }
        track->segments.append(segment);
    }
    track->fixTrackDistance();
    track->updateTrackStats(true);
    return track;
}

/// Stores @p track whole and lists it unloaded, as it would be after a start.
inline GpsTrack *storeAndList(MapHandlerFixture &fixture, GpsTrack *track)
{
    fixture.handler.getDatabaseManager()->fullAddTrack(track);
    track->unload();
    fixture.handler.getTrackManager()->append(track);
    return track;
}

/**
 * A GPX walk named @p name of 30 points going north-east from (@p latitude,
 * @p longitude) over about 3 km, with a waypoint "Summit" a little north of
 * its last point: the northmost thing of the file.
 */
inline QByteArray walkGpx(const QString &name, double latitude, double longitude)
{
    QByteArray gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    const auto position = [](double value) { return QByteArray::number(value, 'f', 6); };
    gpx += "<wpt lat=\"" + position(latitude + 30 * 0.0008 + 0.002) + "\" lon=\"" + position(longitude + 29 * 0.0006)
        + "\"><name>Summit</name></wpt>\n";
    gpx += "<trk><name>" + name.toUtf8() + "</name><trkseg>\n";
    for (int i = 0; i < 30; ++i) {
        gpx += "<trkpt lat=\"" + position(latitude + i * 0.0008) + "\" lon=\""
            + position(longitude + i * 0.0006 + (i % 4) * 0.0003) + "\"><ele>" + QByteArray::number(600 + i * 3)
            + "</ele><time>2024-06-01T09:" + QByteArray::number(10 + i) + ":00Z</time></trkpt>\n";
    }
    return gpx + "</trkseg></trk></gpx>\n";
}

/// Writes @p track to @p path with our GPX writer.
inline bool writeGpx(const QString &path, GpsTrack *track)
{
    QFile file(path);
    GpxTrackReader writer;
    return file.open(QIODevice::WriteOnly) && writer.saveTrack(&file, track);
}

/// Runs @p sql on the database file with the sqlite3 program, as another
/// program would while the application has it open.
inline bool runSqlite3(const QString &path, const QString &sql)
{
    QProcess process;
    process.start(QStringLiteral(SQLITE3_PROGRAM), {path, sql});
    const bool ok = process.waitForFinished(BusyMachine::TimeoutMs) && process.exitCode() == 0;
    if (!ok)
        qWarning("sqlite3 failed: %s", process.readAllStandardError().constData());
    return ok;
}

/// SQL that makes every @p event (for example "INSERT ON TRACK_POINT") fail.
inline QString failingTrigger(const QString &name, const QString &event)
{
    return QStringLiteral("CREATE TRIGGER %1 BEFORE %2 BEGIN SELECT RAISE(ABORT, 'injected failure'); END;")
        .arg(name, event);
}

inline int rowCount(const QString &path, const QString &table)
{
    return DatabaseTestSupport::rows(path, QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt();
}

/// The track named @p name in the list of @p tracks; null when none.
inline GpsTrack *trackNamed(TrackManagerObject *tracks, const QString &name)
{
    for (GpsTrack *track : tracks->toList()) {
        if (track->name() == name)
            return track;
    }
    return nullptr;
}

} // namespace TrackManagerTestSupport
