#include "LocationManager.h"

LocationManager::LocationManager(GlobalMapHandler *, GlobalSettings *settings,
                                 DatabaseManager *database, QObject *parent)
    : AbstractLocationManager(settings, database, parent)
{
}

void LocationManager::startTracking()
{
    sendNotInitializedError();
}

void LocationManager::stopTracking()
{
}

void LocationManager::startRecording(GpsTrack *)
{
    sendNotInitializedError();
}

void LocationManager::stopRecording()
{
}

void LocationManager::sendNotInitializedError()
{
    announceRecording(false);
    announceTracking(false);
    Q_EMIT locationError(
        tr("No GPS source found or setup. Make sure that GPS is enabled and setup correctly."));
}
