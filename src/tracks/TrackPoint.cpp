/*
 * Implements the plain value that holds one track position: construction, copying, exchange of the
 * position with QGeoCoordinate and a debug line. The fields are public and independent, so
 * changing one updates none of the others.
 */
#include "TrackPoint.h"

#include <QGeoCoordinate>
#include <QString>
#include <QtDebug>

// Stores the arguments unchecked. Many neighbouring parameters are numbers that convert into each
// other silently, so swapped arguments still compile; keep to the declared order.
TrackPoint::TrackPoint(double latitude, double longitude, float altitude, qint64 time, float speed,
                       float course, float distance, float watt, qint16 bpm, qint16 cadence,
                       float temperature, float lightintensity, float humidity, qint16 heartbeats,
                       qint32 calories, qint32 airpressure, qint32 steps, qint64 id)
    : latitude(latitude)
    , longitude(longitude)
    , altitude(altitude)
    , time(time)
    , speed(speed)
    , course(course)
    , distance(distance)
    , watt(watt)
    , bpm(bpm)
    , cadence(cadence)
    , temperature(temperature)
    , lightintensity(lightintensity)
    , humidity(humidity)
    , heartbeats(heartbeats)
    , calories(calories)
    , airpressure(airpressure)
    , steps(steps)
    , id(id)
{
}

TrackPoint *TrackPoint::clone(bool keepIds) const
{
    // The copy constructor takes over every field, so a field added later is cloned without a
    // change here.
    auto *copy = new TrackPoint(*this);
    if (!keepIds)
        copy->id = -1;
    return copy;
}

QGeoCoordinate TrackPoint::getAsGeoCoordinate() const
{
    return QGeoCoordinate(latitude, longitude);
}

void TrackPoint::setFromGeoCoordinate(const QGeoCoordinate &coordinate)
{
    // A default-constructed QGeoCoordinate is invalid and holds NaN, which would otherwise end up
    // in the point.
    if (!coordinate.isValid()) {
        qWarning("TrackPoint: an invalid coordinate leaves the point where it is");
        return;
    }
    // The distance field is not recomputed, so after a move it still describes the old position.
    latitude = coordinate.latitude();
    longitude = coordinate.longitude();
}

void TrackPoint::printStats() const
{
    // noquote() keeps QDebug from putting the string in quotation marks. Heartbeats, calories, air
    // pressure and steps are not printed.
    qDebug().noquote()
        << QStringLiteral("TrackPoint: lat: %1, lon: %2, altitude: %3, time: %4, speed: %5, "
                          "course: %6, distance: %7, watt: %8, bpm: %9, cadence: %10, "
                          "temperature: %11, lightintensity: %12, humidity: %13, dbRowId: %14")
               .arg(latitude)
               .arg(longitude)
               .arg(double(altitude))
               .arg(time)
               .arg(double(speed))
               .arg(double(course))
               .arg(double(distance))
               .arg(double(watt))
               .arg(bpm)
               .arg(cadence)
               .arg(double(temperature))
               .arg(double(lightintensity))
               .arg(double(humidity))
               .arg(id);
}
