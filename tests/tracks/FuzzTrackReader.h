#pragma once

#include "GpsTrack.h"
#include "TrackSegment.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

// The body of the track file fuzz targets: every input is read; whatever
// reads must write, and what was written must read back with the same
// segments, points and waypoints. Any other outcome aborts, and the fuzzer
// keeps the input.
namespace FuzzTrackReader {

inline void discardMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

/// Quiet logging, and an application object for deferred deletion.
inline void initialize()
{
    qInstallMessageHandler(discardMessages);
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

inline void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::abort();
}

inline int pointCount(const GpsTrack &track)
{
    int count = 0;
    for (const TrackSegment *segment : track.segments)
        count += segment->points.size();
    return count;
}

template <class Reader>
int testOneInput(const uint8_t *data, size_t size)
{
    QBuffer input;
    input.setData(reinterpret_cast<const char *>(data), int(size));
    input.open(QIODevice::ReadOnly);
    Reader reader;
    std::unique_ptr<GpsTrack> track(reader.loadTrack(&input, true));
    if (!track) {
        if (reader.errorString().isEmpty())
            fail("refused without an error", QString());
        return 0;
    }

    track->finializeTrack();
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    if (!reader.saveTrack(&output, track.get()))
        fail("writing failed", reader.errorString());
    output.close();
    output.open(QIODevice::ReadOnly);
    Reader again;
    std::unique_ptr<GpsTrack> back(again.loadTrack(&output, false));
    if (!back)
        fail("our own file does not read", again.errorString());
    if (back->segments.size() != track->segments.size()
        || pointCount(*back) != pointCount(*track)
        || back->waypoints.size() != track->qmlWaypoints()->size())
        fail("our own file reads differently", QString::fromUtf8(output.data().left(2000)));

    track.reset();
    back.reset();
    // The waypoint model hands its waypoints to deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

} // namespace FuzzTrackReader
