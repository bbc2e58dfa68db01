/*
 * Plays back the positions and errors a test hands over, and makes up none itself. Starting and
 * stopping merely raise counters and an interval is noted in a list, so a position arrives when
 * deliver() is called and at no other time. The factory hands out a new source per request and
 * none for satellites or areas.
 */
#include "ScriptedPositionSource.h"

ScriptedPositionSource::ScriptedPositionSource(QObject *parent)
    : QGeoPositionInfoSource(parent)
{
}

void ScriptedPositionSource::deliver(const QGeoPositionInfo &position)
{
    // Stored before the signal goes out, so that a slot asking for lastKnownPosition() already
    // gets this position.
    m_last = position;
    Q_EMIT positionUpdated(position);
}

void ScriptedPositionSource::fail(Error error)
{
    m_error = error;
    // Qualified, because the error() getter of this class hides the base class's signal.
    Q_EMIT QGeoPositionInfoSource::error(error);
}

void ScriptedPositionSource::setUpdateInterval(int msec)
{
    intervals.append(msec);
    QGeoPositionInfoSource::setUpdateInterval(msec);
}

QGeoPositionInfo ScriptedPositionSource::lastKnownPosition(bool) const
{
    return m_last;
}

QGeoPositionInfoSource::PositioningMethods ScriptedPositionSource::supportedPositioningMethods() const
{
    return SatellitePositioningMethods;
}

int ScriptedPositionSource::minimumUpdateInterval() const
{
    return 0;
}

QGeoPositionInfoSource::Error ScriptedPositionSource::error() const
{
    return m_error;
}

void ScriptedPositionSource::startUpdates()
{
    ++startCount;
}

void ScriptedPositionSource::stopUpdates()
{
    ++stopCount;
}

void ScriptedPositionSource::requestUpdate(int)
{
}

QGeoPositionInfoSource *ScriptedPositionSourceFactory::positionInfoSource(QObject *parent)
{
    return new ScriptedPositionSource(parent);
}

QGeoSatelliteInfoSource *ScriptedPositionSourceFactory::satelliteInfoSource(QObject *)
{
    return nullptr;
}

QGeoAreaMonitorSource *ScriptedPositionSourceFactory::areaMonitor(QObject *)
{
    return nullptr;
}
