#pragma once

#include "AbstractTrackReader.h"

class TrackPoint;
class TrackSegment;
class TrackWaypoint;

/**
 * GPX 1.0 and 1.1 files, read into one track, written as GPX 1.1.
 *
 * Reading: every `trkseg` and every `rte` becomes a segment of the one track,
 * every `wpt` a raw waypoint, and the GroundSpeak geocache element inside a
 * waypoint a GroundSpeakCachePoint in its special fields. Elements are
 * matched by local name, so the version and namespaces play no part. Times
 * are ISO 8601 with their zone honoured; points without a time, or with one
 * that does not move forward, get times that do (see parseTrackPointBlock()).
 * The track takes its name from the metadata, else from the first `trk`,
 * else from its time.
 *
 * Writing: a GPX 1.1 document that the published schema accepts: metadata
 * with name and description, the waypoints (position, elevation, time, name,
 * description) and one `trk` with a `trkseg` per segment; times in UTC with
 * milliseconds when there are any. Segment names, sensor values, waypoint
 * links, categories and geocache data are not written.
 */
class GpxTrackReader : public AbstractTrackReader
{
public:
    explicit GpxTrackReader(QObject *parent = nullptr);

    GpsTrack *loadTrack(QIODevice *device, bool limitWaypoints) override;
    bool saveTrack(QIODevice *device, GpsTrack *track) override;

    /**
     * Reads the points of one `trkseg` or `rte` into @p segment, up to the end
     * tag of either (or the end of the document or an error). With
     * @p advanceFirst the reader stands on the block's start tag; without, on
     * its first child, which is examined first.
     *
     * Point times move forward within the block: a time earlier than the
     * previous point's becomes that time, an equal one is 1 ms later, and a
     * point without a time comes 1000 ms after the previous one. The first
     * real time becomes the segment's time.
     */
    void parseTrackPointBlock(QXmlStreamReader &reader, TrackSegment *segment, bool advanceFirst);

    /**
     * Reads the `groundspeak:cache` element the reader stands on into a
     * GroundSpeakCachePoint stored in @p waypoint's special fields, and adds
     * the plain text of its long description to the waypoint's description.
     * An element without attributes gives no record; its children are then
     * left to the waypoint.
     */
    void parseGroundSpeakCacheBlock(QXmlStreamReader &reader, TrackWaypoint *waypoint);

private:
    void parseMetadataBlock(QXmlStreamReader &reader, GpsTrack *track);
    /// The waypoint whose start tag the reader stands on; null when its end
    /// tag was not reached.
    TrackWaypoint *parseWaypointBlock(QXmlStreamReader &reader);
    void parseTrackBlock(QXmlStreamReader &reader, GpsTrack *track);
    void parseRouteBlock(QXmlStreamReader &reader, GpsTrack *track);
    /// The point whose start tag the reader stands on; null when its end tag
    /// was not reached. @p previousTime is the block's running time.
    TrackPoint *parseTrackPoint(QXmlStreamReader &reader, TrackSegment *segment,
                                qint64 *previousTime);
};
