#pragma once

#include <QtGlobal>

class QGeoCoordinate;

/**
 * One position of a track: where and when, how fast and in which direction,
 * and the sensor values recorded with it.
 *
 * A plain value, the in-memory form of one TRACK_POINT row. Producers fill
 * what they know and pass 0 for the rest. `id` is the row id, -1 (below 1 in
 * general) while the point is not stored.
 */
class TrackPoint
{
public:
    TrackPoint(double latitude, double longitude, float altitude, qint64 time, float speed,
               float course, float distance, float watt, qint16 bpm, qint16 cadence,
               float temperature, float lightintensity, float humidity, qint16 heartbeats,
               qint32 calories, qint32 airpressure, qint32 steps, qint64 id);

    /// A copy on the heap, owned by the caller; the row id is kept only when
    /// @p keepIds is true, else it is -1.
    TrackPoint *clone(bool keepIds) const;

    /// The position as a two-dimensional coordinate (no altitude).
    QGeoCoordinate getAsGeoCoordinate() const;
    /// Takes latitude and longitude of @p coordinate; every other field stays.
    /// An invalid coordinate changes nothing.
    void setFromGeoCoordinate(const QGeoCoordinate &coordinate);

    /// Writes the point's values as one debug line.
    void printStats() const;

    double latitude;       ///< degrees, WGS 84
    double longitude;      ///< degrees, WGS 84
    float altitude;        ///< metres; 0 when the source has none
    qint64 time;           ///< milliseconds since the epoch
    float speed;           ///< kilometres per hour
    float course;          ///< direction of travel, degrees
    float distance;        ///< metres from the previous point of the segment
    float watt;            ///< power
    qint16 bpm;            ///< heart rate, beats per minute
    qint16 cadence;
    float temperature;     ///< degrees Celsius
    float lightintensity;
    float humidity;
    qint16 heartbeats;
    qint32 calories;
    qint32 airpressure;
    qint32 steps;
    qint64 id;             ///< row id in TRACK_POINT; -1 while not stored
};
