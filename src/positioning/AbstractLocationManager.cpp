#include "AbstractLocationManager.h"

AbstractLocationManager::AbstractLocationManager(GlobalSettings *settings, DatabaseManager *database,
                                                 QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_database(database)
{
}

void AbstractLocationManager::announceTracking(bool isTracking)
{
    m_isTracking = isTracking;
    Q_EMIT isTrackingChanged(isTracking);
}

void AbstractLocationManager::announceRecording(bool isRecording)
{
    m_isRecording = isRecording;
    Q_EMIT isRecordingChanged(isRecording);
}
