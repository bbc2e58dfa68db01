#pragma once

#include "AppTestSupport.h"
#include "DatabaseTestSupport.h"
#include "PtyPair.h"

#include <DatabaseManager.h>
#include <LocationManager.h>
#include <TrackSegment.h>

#include <QList>
#include <QtMessageHandler>

#include <memory>
#include <sys/resource.h>

/**
 * A map handler whose position manager records into a new stored track
 * with one segment, every position passing the filter (0 m, 0 s) unless the
 * test sets another.
 */
struct RecordingFixture
{
    RecordingFixture()
    {
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_minGpsDistance(0);
        settings->set_minGpsInterval(0);
        app = std::make_unique<MapHandlerFixture>();
        track.appendNewSegment();
        app->handler.getDatabaseManager()->fullAddTrack(&track);
    }

    LocationManager *manager() const { return app->handler.getLocationManager(); }
    QString databasePath() const { return app->handler.getDatabaseManager()->databaseFilePath(); }
    int pointsInMemory() const { return track.segments.last()->points.size(); }
    /// The stored points of the track's segment in time order: latitude, longitude, altitude, time.
    QStringList storedPoints() const
    {
        return DatabaseTestSupport::rows(
            databasePath(),
            QStringLiteral("SELECT tp_lat, tp_lon, tp_alt, tp_time FROM TRACK_POINT WHERE segment_id = %1 "
                           "ORDER BY tp_time")
                .arg(track.segments.last()->id));
    }

    std::unique_ptr<MapHandlerFixture> app;
    GpsTrack track;
};

/// A recording from a receiver on a pseudo-terminal pair: the serial source chosen, nothing started.
struct SerialRecordingFixture
{
    SerialRecordingFixture()
    {
        GlobalSettings::getInstance()->set_gpsCOMPort(pty.sourcePath());
        sourceChosen = pty.isReady() && recording.manager()->setGeoSource(QStringLiteral("serial_device"));
    }

    LocationManager *manager() const { return recording.manager(); }

    PtyPair pty;
    RecordingFixture recording;
    bool sourceChosen = false;
};

/// Processor time this process has used, user and system, in milliseconds.
inline qint64 processorTimeMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}
