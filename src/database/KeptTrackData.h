#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

class GpsTrack;
class QByteArray;
class QDataStream;
class TrackPoint;
class TrackSegment;
class TrackWaypoint;

/**
 * Tracks, recorded points and the edits of tracks and waypoints as the file
 * of unstored work keeps them (UnstoredWork): every value the database
 * stores of them, row ids included, in a stream of QDataStream::Qt_5_15.
 */
namespace KeptTrackData {

/// Recorded points, with the row of their segment and the figures of their track.
struct Points
{
    qint64 segmentId = -1;
    qint64 trackTime = 0;
    qint64 trackDuration = 0;
    float trackDistance = 0;
    /// Owned by the caller.
    QList<TrackPoint *> points;
};

/// Writes @p points of @p segment, the last of @p track.
void writePoints(QDataStream &stream, const GpsTrack &track, const TrackSegment &segment,
                 const QList<TrackPoint *> &points);
/// The points that writePoints() wrote into @p data; false for anything malformed, with nothing left to free.
bool readPoints(const QByteArray &data, Points &points);

/// Writes @p track, its header, segments, points and the row ids of the points deleted from it; the number of points.
int writeTrack(QDataStream &stream, const GpsTrack &track);
/**
 * The track that writeTrack() wrote into @p data, loaded, the points deleted
 * from it in `deletedTrackPoints` (only their row ids); null for anything
 * malformed.
 */
std::unique_ptr<GpsTrack> readTrack(const QByteArray &data);
/// readTrack() from @p stream, which is left after the track.
std::unique_ptr<GpsTrack> readTrack(QDataStream &stream);

/// The fields of a stored track that its editor changes, with the track's row id.
struct TrackFields
{
    qint64 trackId = -1;
    QString name;
    QString description;
    qint64 category = -1;
    qint64 color = -1;
    qint32 lineWidth = -1;
    float opacity = 1;
};
/// Writes the fields of @p track that its editor changes.
void writeTrackFields(QDataStream &stream, const GpsTrack &track);
/// The fields that writeTrackFields() wrote; false for anything malformed.
bool readTrackFields(QDataStream &stream, TrackFields &fields);

/// Writes @p waypoint as its row holds it, its special fields as their stored @p blob.
void writeWaypoint(QDataStream &stream, const TrackWaypoint &waypoint, const QByteArray &blob);
/// The waypoint that writeWaypoint() wrote, with its row id, and its @p blob; null for anything malformed.
std::unique_ptr<TrackWaypoint> readWaypoint(QDataStream &stream, QByteArray *blob);

} // namespace KeptTrackData
