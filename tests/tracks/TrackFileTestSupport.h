#pragma once

#include "AbstractTrackReader.h"
#include "BusyMachine.h"
#include "GpsTrack.h"
#include "GpxTrackReader.h"
#include "KMLTrackReader.h"
#include "TrackPoint.h"
#include "TrackSegment.h"
#include "TrackWaypoint.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <memory>

// Reading and writing track files in memory, and running the programs the
// tests hold our files against.
namespace TrackFileTestSupport {

/// The outcome of one load: the track (null on failure) and the reader's error.
struct Loaded
{
    std::unique_ptr<GpsTrack> track;
    QString error;
};

/// Reads @p document with @p reader.
inline Loaded load(AbstractTrackReader &reader, const QByteArray &document,
                   bool limitWaypoints = false)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    Loaded result;
    result.track.reset(reader.loadTrack(&buffer, limitWaypoints));
    result.error = reader.errorString();
    return result;
}

inline Loaded loadGpx(const QByteArray &document, bool limitWaypoints = false)
{
    GpxTrackReader reader;
    return load(reader, document, limitWaypoints);
}

inline Loaded loadKml(const QByteArray &document, bool limitWaypoints = false)
{
    KMLTrackReader reader;
    return load(reader, document, limitWaypoints);
}

/// Reads the file at @p path with the reader the import would choose.
inline Loaded loadFile(const QString &path)
{
    QFile file(path);
    Loaded result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    std::unique_ptr<AbstractTrackReader> reader(
        AbstractTrackReader::getReaderForFormat(path, true, true));
    result.track.reset(reader->loadTrack(&file, false));
    result.error = reader->errorString();
    return result;
}

/// A GPX document: the XML declaration, the root element and @p body.
inline QByteArray gpx(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        + body + "\n</gpx>\n";
}

/// A KML document: the XML declaration, the root element, a Document and @p body.
inline QByteArray kml(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n"
        + body + "\n</Document></kml>\n";
}

/// A DTD for the root element @p root whose entity "lol9" would expand to a
/// thousand million texts (the "billion laughs").
inline QByteArray billionLaughs(const QByteArray &root)
{
    QByteArray dtd = "<!DOCTYPE " + root + " [\n<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        dtd += "<!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            dtd += "&lol" + QByteArray::number(i - 1) + ";";
        dtd += "\">\n";
    }
    return dtd + "]>\n";
}

/// Writes @p track with @p reader; empty when saveTrack() fails.
inline QByteArray save(AbstractTrackReader &reader, GpsTrack *track)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return reader.saveTrack(&buffer, track) ? buffer.data() : QByteArray();
}

/// A point with position, altitude and time; every other value 0.
inline TrackPoint *point(double latitude, double longitude, float altitude, qint64 time)
{
    return new TrackPoint(latitude, longitude, altitude, time, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0, -1);
}

/// All points of @p track, segment after segment.
inline QList<const TrackPoint *> allPoints(const GpsTrack &track)
{
    QList<const TrackPoint *> points;
    for (const TrackSegment *segment : track.segments) {
        for (const TrackPoint *p : segment->points)
            points.append(p);
    }
    return points;
}

/// The result of running a program.
struct Run
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

/// Runs @p program with @p arguments, feeding @p input, for at most 60 s.
inline Run run(const QString &program, const QStringList &arguments,
               const QByteArray &input = QByteArray())
{
    QProcess process;
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted(BusyMachine::TimeoutMs))
        return result;
    process.write(input);
    process.closeWriteChannel();
    result.finished =
        process.waitForFinished(2 * BusyMachine::TimeoutMs) && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

} // namespace TrackFileTestSupport
