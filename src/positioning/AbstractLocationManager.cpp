/*
 * Keeps the state that position managers share. The announce methods emit on every call, the
 * update methods only on a change, so repeated positions stay quiet.
 */
#include "AbstractLocationManager.h"

#include <PropertyAssign.h>

AbstractLocationManager::AbstractLocationManager(GlobalSettings *settings, DatabaseManager *database,
                                                 QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_database(database)
{
}

void AbstractLocationManager::announceTracking(bool isTracking)
{
    // Stored before the signal, so that a slot reading isTracking() already sees the new value.
    m_isTracking = isTracking;
    Q_EMIT isTrackingChanged(isTracking);
}

void AbstractLocationManager::announceRecording(bool isRecording)
{
    m_isRecording = isRecording;
    Q_EMIT isRecordingChanged(isRecording);
}

bool AbstractLocationManager::update_heading(int heading)
{
    // Returns what assign() reports about the change.
    return PropertyAssign::assign(this, m_heading, heading, &AbstractLocationManager::headingChanged);
}

bool AbstractLocationManager::update_lastPosition(const QGeoCoordinate &lastPosition)
{
    return PropertyAssign::assign(this, m_lastPosition, lastPosition,
                                  &AbstractLocationManager::lastPositionChanged);
}
