#pragma once

#include "AbstractTrackReader.h"

class TrackSegment;

/**
 * KML files, read into one track, written as KML 2.2.
 *
 * Reading: every placemark with a `Point` becomes a raw waypoint, every
 * placemark with a `LineString` a segment of the track. A `coordinates` text
 * is a run of "longitude,latitude[,altitude]" tuples separated by any white
 * space (other programs write one per line). KML carries no point times here:
 * line-string points get a clock that starts at 0 for the document and
 * advances 1000 ms per point. Styles, folders, time stamps and extended data
 * are passed over.
 *
 * Writing: one placemark per waypoint of the waypoint model and one per
 * segment, with names and descriptions; no times.
 */
class KMLTrackReader : public AbstractTrackReader
{
public:
    explicit KMLTrackReader(QObject *parent = nullptr);

    GpsTrack *loadTrack(QIODevice *device, bool limitWaypoints) override;
    bool saveTrack(QIODevice *device, GpsTrack *track) override;

private:
    /// What one load carries from placemark to placemark.
    struct LoadState
    {
        GpsTrack *track = nullptr;
        bool limitWaypoints = false;
        int waypointCount = 0;
        qint64 clock = 0;
    };

    void parsePlacemark(QXmlStreamReader &reader, LoadState &state);
    /// Appends the tuples of @p coordinates to @p segment; false after an error.
    bool readLine(QXmlStreamReader &reader, const QString &coordinates, TrackSegment *segment,
                  LoadState &state);
};
