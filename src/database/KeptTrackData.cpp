/*
 * Turns tracks, recorded points, track edits and waypoints into bytes and back. The stream carries
 * no field names or tags, so each reader must take the same fields in the same order and width as
 * its writer, and a change to one needs the same change in the other. Tracks and point lists share
 * the helpers for points, which put a count before the entries. Functions that are handed a stream
 * use the version it is set to, while those that take a byte array set Qt_5_15 themselves. Readers
 * check the stream's status before they report success.
 */
#include "KeptTrackData.h"

#include <GpsTrack.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackWaypoint.h>

#include <CheckedStream.h>

#include <QByteArray>
#include <QDataStream>
#include <QVector>

namespace {

void writePoint(QDataStream &stream, const TrackPoint &point)
{
    stream << point.latitude << point.longitude << point.altitude << point.time << point.speed << point.course
           << point.distance << point.watt << point.bpm << point.cadence << point.temperature << point.lightintensity
           << point.humidity << point.heartbeats << point.calories << point.airpressure << point.steps << point.id;
}

/// The head of @p segment up to its number of points, which the caller writes.
void writeSegmentHead(QDataStream &stream, const TrackSegment &segment)
{
    stream << segment.id << segment.distance << segment.time << segment.duration << segment.name
           << segment.description << segment.avgspeed << segment.ascent << segment.descent;
}

/// The bytes that @p write puts into a stream of this format.
template <class Write>
qint64 bytesWritten(Write write)
{
    // Measured by really writing, so the result follows when a field is added. Adding up sizeof
    // would be wrong: at its default precision QDataStream writes a float as 8 bytes.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    write(stream);
    return bytes.size();
}

/// The bytes of one point in the stream: every field has a fixed size.
qint64 pointBytes()
{
    // Measured once, on the first call. The values do not matter, because the size depends only on
    // the types of the fields.
    static const qint64 bytes = bytesWritten([](QDataStream &stream) {
        writePoint(stream, TrackPoint(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1));
    });
    return bytes;
}

/// The fewest bytes of one segment in the stream: its head with empty texts and its number of points.
qint64 segmentBytes()
{
    // An empty or a null text still takes 4 bytes, for its length or its null mark, and the number
    // of points takes another 4.
    static const qint64 bytes = bytesWritten([](QDataStream &stream) {
        writeSegmentHead(stream, TrackSegment());
        stream << quint32(0);
    });
    return bytes;
}

// The caller owns the point, and gets one even when the stream fails midway, so it has to keep or
// delete it before looking at the status.
TrackPoint *readPoint(QDataStream &stream)
{
    auto *point = new TrackPoint(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
    stream >> point->latitude >> point->longitude >> point->altitude >> point->time >> point->speed >> point->course
        >> point->distance >> point->watt >> point->bpm >> point->cadence >> point->temperature
        >> point->lightintensity >> point->humidity >> point->heartbeats >> point->calories >> point->airpressure
        >> point->steps >> point->id;
    return point;
}

/// Reads the number of points and the points into @p points; false when the stream fails.
bool readPoints(QDataStream &stream, QList<TrackPoint *> &points)
{
    quint32 count = 0;
    if (!CheckedStream::readCount(stream, count, pointBytes()))
        return false;
    // Only after the count has been accepted, since it decides how much memory is reserved.
    points.reserve(int(count));
    // Each point is appended before the status is looked at again, so even the one that failed is
    // in the list and can be freed. With a count of 3 and data that ends within the second point,
    // the list holds 2 points and the result is false.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i)
        points.append(readPoint(stream));
    return stream.status() == QDataStream::Ok;
}

} // namespace

void KeptTrackData::writePoints(QDataStream &stream, const GpsTrack &track, const TrackSegment &segment,
                                const QList<TrackPoint *> &points)
{
    // The casts fix the width in the stream to that of the fields in Points, whatever type the
    // getters return.
    stream << segment.id << qint64(track.time()) << qint64(track.duration()) << track.distance()
           << quint32(points.size());
    for (const TrackPoint *point : points)
        writePoint(stream, *point);
}

bool KeptTrackData::readPoints(const QByteArray &data, Points &points)
{
    QDataStream stream(data);
    stream.setVersion(QDataStream::Qt_5_15);
    stream >> points.segmentId >> points.trackTime >> points.trackDuration >> points.trackDistance;
    // The leading :: selects the helper above; the plain name would find
    // KeptTrackData::readPoints() first.
    if (stream.status() == QDataStream::Ok && ::readPoints(stream, points.points))
        return true;
    // Frees whatever the list holds, including points that were in it before the call, so it
    // should be passed in empty. The other fields keep what was read.
    qDeleteAll(points.points);
    points.points.clear();
    return false;
}

int KeptTrackData::writeTrack(QDataStream &stream, const GpsTrack &track)
{
    stream << qint64(track.dbRowId()) << qint64(track.time()) << track.name() << track.description()
           << qint64(track.duration()) << track.distance() << qint64(track.cat_activity_id()) << qint64(track.color())
           << qint32(track.line_width()) << track.opacity() << track.texture() << track.isRoute();
    QVector<qint64> deleted;
    for (const TrackPoint *point : track.deletedTrackPoints) {
        // Only ids above 0 are kept: of deleted points with the ids 5, -1 and 9, the stream gets 5
        // and 9.
        if (point->id > 0)
            deleted << point->id;
    }
    // The vector writes its own length in front of its entries; the segments are written one by
    // one and need theirs written here.
    stream << deleted << quint32(track.segments.size());
    int points = 0;
    for (const TrackSegment *segment : track.segments) {
        writeSegmentHead(stream, *segment);
        stream << quint32(segment->points.size());
        for (const TrackPoint *point : segment->points)
            writePoint(stream, *point);
        points += segment->points.size();
    }
    // Counts the points of the segments, not the deleted ones.
    return points;
}

std::unique_ptr<GpsTrack> KeptTrackData::readTrack(const QByteArray &data)
{
    QDataStream stream(data);
    stream.setVersion(QDataStream::Qt_5_15);
    return readTrack(stream);
}

std::unique_ptr<GpsTrack> KeptTrackData::readTrack(QDataStream &stream)
{
    qint64 id = -1;
    qint64 time = 0;
    QString name;
    QString description;
    qint64 duration = 0;
    float distance = 0;
    qint64 category = 0;
    qint64 color = -1;
    qint32 lineWidth = -1;
    float opacity = 1;
    QString texture;
    bool isRoute = false;
    QVector<qint64> deleted;
    quint32 segments = 0;
    stream >> id >> time;
    CheckedStream::readString(stream, name);
    CheckedStream::readString(stream, description);
    stream >> duration >> distance >> category >> color >> lineWidth >> opacity;
    CheckedStream::readString(stream, texture);
    stream >> isRoute;
    // The order of these tests is the order of the data: the deleted ids have to be consumed
    // before the number of segments can be read. Up to here no track exists, so failing costs
    // nothing.
    if (stream.status() != QDataStream::Ok || !CheckedStream::readVector(stream, deleted)
        || !CheckedStream::readCount(stream, segments, segmentBytes()))
        return nullptr;
    auto track = std::make_unique<GpsTrack>(time, name, description, duration, distance, category, color, lineWidth,
                                            opacity, texture, id);
    track->set_isRoute(isRoute);
    for (const qint64 deletedId : qAsConst(deleted))
        track->deletedTrackPoints.append(new TrackPoint(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, deletedId));
    for (quint32 s = 0; s < segments; ++s) {
        auto *segment = new TrackSegment();
        // Joins the track before it is filled, so the early return below leaves no segment outside
        // the track's list.
        track->segments.append(segment);
        stream >> segment->id >> segment->distance >> segment->time >> segment->duration;
        CheckedStream::readString(stream, segment->name);
        CheckedStream::readString(stream, segment->description);
        stream >> segment->avgspeed >> segment->ascent >> segment->descent;
        if (stream.status() != QDataStream::Ok || !::readPoints(stream, segment->points))
            return nullptr;
    }
    // Set last, so that only a track read to its end is marked as loaded.
    track->set_loaded(true);
    return track;
}

void KeptTrackData::writeTrackFields(QDataStream &stream, const GpsTrack &track)
{
    stream << qint64(track.dbRowId()) << track.name() << track.description() << qint64(track.cat_activity_id())
           << qint64(track.color()) << qint32(track.line_width()) << track.opacity();
}

bool KeptTrackData::readTrackFields(QDataStream &stream, TrackFields &fields)
{
    stream >> fields.trackId >> fields.name >> fields.description >> fields.category >> fields.color
        >> fields.lineWidth >> fields.opacity;
    // An edit needs a stored row to apply to, so an id of 0 or the default -1 is refused even if
    // the stream is fine. The fields may be partly filled when this returns false.
    return stream.status() == QDataStream::Ok && fields.trackId > 0;
}

void KeptTrackData::writeWaypoint(QDataStream &stream, const TrackWaypoint &waypoint, const QByteArray &blob)
{
    stream << qint64(waypoint.dbRowId()) << qint64(waypoint.track_id()) << waypoint.latitude() << waypoint.longitude()
           << waypoint.name() << waypoint.description() << waypoint.icon() << waypoint.altitude()
           << qint64(waypoint.time()) << qint64(waypoint.wp_cat_id()) << waypoint.url() << waypoint.visible()
           << waypoint.attachment() << waypoint.attachment2() << qint32(waypoint.attachment_type())
           << waypoint.distance() << blob;
}

std::unique_ptr<TrackWaypoint> KeptTrackData::readWaypoint(QDataStream &stream, QByteArray *blob)
{
    qint64 id = -1;
    qint64 trackId = -1;
    double latitude = 0;
    double longitude = 0;
    QString name;
    QString description;
    QString icon;
    float altitude = 0;
    qint64 time = 0;
    qint64 category = -1;
    QString url;
    bool visible = true;
    QString attachment;
    QString attachment2;
    qint32 attachmentType = 0;
    float distance = 0;
    // The blob is read straight into the caller's array, so the pointer must not be null.
    stream >> id >> trackId >> latitude >> longitude >> name >> description >> icon >> altitude >> time >> category
        >> url >> visible >> attachment >> attachment2 >> attachmentType >> distance >> *blob;
    // Row ids start at 1 here; a waypoint without one is refused like a broken stream.
    if (stream.status() != QDataStream::Ok || id < 1)
        return nullptr;
    // The map of special fields stays empty, because they are returned only as the blob.
    return std::make_unique<TrackWaypoint>(latitude, longitude, trackId, name, description, icon, altitude, time,
                                           category, url, visible, attachment, attachment2,
                                           TrackWaypoint::WaypointAttachment(attachmentType), distance, id,
                                           QVariantMap());
}
