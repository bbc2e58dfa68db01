// trackfile-dump FILE: the track a GPX or KML file reads as (segments with their
// points in UTC to the millisecond, waypoints with their geocache data), or the
// reader's error. Exit code 0 when the file reads, 1 when it does not, 2 on
// wrong usage.

#include <AbstractTrackReader.h>
#include <GpsTrack.h>
#include <GroundSpeakCachePoint.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackWaypoint.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <memory>

namespace {

// Formats milliseconds since the epoch in UTC, so the output does not depend on the time zone of
// the machine; 0 gives 1970-01-01T00:00:00.000Z.
QString utc(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Uses the fewest digits that still read back as the same double, so no precision of a coordinate
// is lost: 48.1 stays 48.1. The 'g' format switches to an exponent for very small values, so
// 0.00001 prints as 1e-05.
QString degrees(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Floats hold about seven significant digits; more would only show noise.
QString number(float value)
{
    // Widening 0.1f to double gives about 0.10000000149; cutting to seven digits brings back 0.1.
    return QString::number(double(value), 'g', 7);
}

// One line per value: line breaks inside texts are shown as \n.
QString text(const QString &value)
{
    QString escaped = value;
    // Backslashes must be doubled before the line breaks are replaced, otherwise the backslash of
    // each new \n would be doubled too. This way a line break shows as \n, while a backslash
    // followed by an n in the text itself shows as \\n.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString position(double latitude, double longitude, float altitude)
{
    return QStringLiteral("%1,%2 ele %3").arg(degrees(latitude), degrees(longitude), number(altitude));
}

// Prints the geocache block beneath the waypoint line that dump() has just written. Strings from
// the file go through text(), so that a long description with line breaks still takes one output
// line.
void dumpGeocache(QTextStream &out, const GroundSpeakCachePoint &cache)
{
    out << "  geocache " << cache.id << ", available " << (cache.available ? "yes" : "no")
        << ", archived " << (cache.archived ? "yes" : "no") << '\n';
    out << "    name " << text(cache.name) << ", placed by " << text(cache.placed_by) << ", owner "
        << text(cache.owner) << " (id " << cache.owner_id << ")\n";
    out << "    type " << text(cache.type) << ", container " << text(cache.container)
        << ", difficulty " << number(cache.difficulty) << ", terrain " << number(cache.terrain)
        << '\n';
    out << "    country " << text(cache.country) << ", state " << text(cache.state) << '\n';
    out << "    short description " << text(cache.short_description) << '\n';
    out << "    long description " << text(cache.long_description) << '\n';
    // The hints are printed as the reader stored them; nothing is decoded here.
    out << "    hints " << text(cache.encoded_hints) << '\n';
    // The entries are QVariants: value<T>() yields a default-constructed T when an entry cannot be
    // converted, so such an entry would print default values instead of ending the loop.
    for (const QVariant &entry : cache.attributes) {
        const auto attribute = entry.value<GroundSpeakCachePointAttribute>();
        out << "    attribute " << attribute.id << " inc " << attribute.inc << ' '
            << text(attribute.text) << '\n';
    }
    for (const QVariant &entry : cache.logs) {
        const auto log = entry.value<GroundSpeakCachePointLog>();
        out << "    log " << log.id << ' ' << utc(log.date) << ' ' << text(log.type) << " by "
            << text(log.finder) << " (id " << log.finder_id << ") " << text(log.text) << '\n';
    }
}

void dump(QTextStream &out, const GpsTrack &track)
{
    // Summed ahead of the listing because the totals line comes before the segments.
    int pointCount = 0;
    for (const TrackSegment *segment : track.segments)
        pointCount += segment->points.size();
    out << "track " << text(track.name()) << '\n';
    out << "description " << text(track.description()) << '\n';
    out << "time " << utc(track.time()) << '\n';
    out << "segments " << track.segments.size() << ", points " << pointCount << ", waypoints "
        << track.waypoints.size() << '\n';

    for (int s = 0; s < track.segments.size(); ++s) {
        const TrackSegment *segment = track.segments.at(s);
        // Segments and waypoints are numbered from 1 in the output, while the lists are indexed
        // from 0.
        out << "segment " << s + 1 << ' ' << text(segment->name) << ' '
            << text(segment->description) << ", " << segment->points.size() << " points\n";
        for (const TrackPoint *point : segment->points)
            out << "  " << position(point->latitude, point->longitude, point->altitude) << " time "
                << utc(point->time) << '\n';
    }

    for (int w = 0; w < track.waypoints.size(); ++w) {
        const TrackWaypoint *waypoint = track.waypoints.at(w);
        out << "waypoint " << w + 1 << ' '
            << position(waypoint->latitude(), waypoint->longitude(), waypoint->altitude())
            << " time " << utc(waypoint->time()) << '\n';
        out << "  name " << text(waypoint->name()) << ", category " << waypoint->wp_cat_id()
            << ", url " << text(waypoint->url()) << '\n';
        out << "  description " << text(waypoint->description()) << '\n';
        // A waypoint without this key gives an invalid QVariant, which cannot be converted, so
        // plain waypoints get no geocache block.
        const QVariant cache = waypoint->specialFields().value(GroundSpeakCachePoint::specialFieldsKey);
        if (cache.canConvert<GroundSpeakCachePoint>())
            dumpGeocache(out, cache.value<GroundSpeakCachePoint>());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = application.arguments();
    // The first argument is the program itself, so a size of 2 means exactly one file was given.
    if (arguments.size() != 2) {
        err << "usage: trackfile-dump FILE\n";
        return 2;
    }

    const QString path = arguments.at(1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << path << ": " << file.errorString() << '\n';
        return 1;
    }
    // The reader the import would pick: by the file's ending, GPX otherwise.
    std::unique_ptr<AbstractTrackReader> reader(AbstractTrackReader::getReaderForFormat(path, true, true));
    // A null track means the read failed, and the reason is then asked from the reader, which
    // therefore has to outlive this call.
    std::unique_ptr<GpsTrack> track(reader->loadTrack(&file, false));
    if (!track) {
        err << path << ": " << reader->errorString() << '\n';
        return 1;
    }
    // Reached only with a loaded track, so a failed read leaves standard output empty. The stream
    // buffers its text and flushes it at the latest when it is destroyed at the end of main.
    dump(out, *track);
    return 0;
}
