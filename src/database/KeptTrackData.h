#pragma once

#include <QList>
#include <QtGlobal>

#include <memory>

class GpsTrack;
class QByteArray;
class QDataStream;
class TrackPoint;
class TrackSegment;

/**
 * Tracks and recorded points as the file of unstored work keeps them
 * (UnstoredWork): every value the database stores of them, row ids
 * included, in a stream of QDataStream::Qt_5_15.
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

} // namespace KeptTrackData
