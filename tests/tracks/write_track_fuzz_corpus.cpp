// Writes seeds of the track file fuzzers into DIRECTORY/gpx and DIRECTORY/kml:
// small tracks written by our own writers. The fuzz script adds the test
// fixtures and gpsbabel's conversions of them.

#include "GpsTrack.h"
#include "GpxTrackReader.h"
#include "KMLTrackReader.h"
#include "TrackPoint.h"
#include "TrackSegment.h"
#include "TrackWaypoint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <memory>

namespace {

// Builds three small tracks in memory and saves each one twice, through the GPX and the KML
// writer. The variant number alone decides what a track holds: higher variants have more segments
// and points, and texts or times are left out in some. Nothing is random, and the first file that
// fails ends the run with exit code 1.
TrackPoint *point(double latitude, double longitude, float altitude, qint64 time)
{
    return new TrackPoint(latitude, longitude, altitude, time, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0, -1);
}

// Variant 0 has one waypoint and one segment of 3 points; variant 2 has two waypoints and segments
// of 3, 4 and 5 points.
std::unique_ptr<GpsTrack> sampleTrack(int variant)
{
    // The texts hold characters that XML must escape and a non-ASCII letter. Even variants pass a
    // null string instead of the quoted one.
    auto track = std::make_unique<GpsTrack>(0, QStringLiteral("Seed %1 & <more>").arg(variant),
                                            variant % 2 ? QStringLiteral("Über \"quoted\"") : QString());
    track->qmlWaypoints()->append(new TrackWaypoint(47.5, 8.25, -1, QStringLiteral("Hut"),
                                                    QStringLiteral("Warm & dry"), QString(),
                                                    1234.5f, 1714550400123));
    if (variant > 0)
        track->qmlWaypoints()->append(new TrackWaypoint(-33.9, 151.2, -1, QStringLiteral("Opera")));
    for (int s = 0; s <= variant; ++s) {
        auto *segment = new TrackSegment();
        segment->name = QStringLiteral("Leg %1").arg(s);
        // Points lie 1500 ms apart, so some times carry a fraction of a second; leg 1 starts 15 s
        // after leg 0. Variant 2 passes 0 as every time.
        for (int p = 0; p < 3 + s; ++p)
            segment->points.append(point(47 + p * 0.001, 8 + s * 0.01, 400 + p, variant == 2 ? 0 :
                                         1714550400000 + (s * 10 + p) * 1500));
        track->segments.append(segment);
    }
    return track;
}

// Returns false without calling the writer if the file cannot be opened.
bool write(AbstractTrackReader &writer, GpsTrack *track, const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && writer.saveTrack(&file, track);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: " << argv[0] << " DIRECTORY\n";
        return 2;
    }
    const QDir directory(QString::fromLocal8Bit(argv[1]));
    if (!directory.mkpath(QStringLiteral("gpx")) || !directory.mkpath(QStringLiteral("kml")))
        return 1;

    GpxTrackReader gpx;
    KMLTrackReader kml;
    for (int variant = 0; variant < 3; ++variant) {
        const std::unique_ptr<GpsTrack> track = sampleTrack(variant);
        const QString name = QStringLiteral("ours-%1.").arg(variant);
        if (!write(gpx, track.get(), directory.filePath(QStringLiteral("gpx/") + name + "gpx"))
            || !write(kml, track.get(), directory.filePath(QStringLiteral("kml/") + name + "kml")))
            return 1;
    }
    return 0;
}
