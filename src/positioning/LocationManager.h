#pragma once

#include "AbstractLocationManager.h"

class GlobalMapHandler;

/**
 * The one position manager, published as "LocationManager".
 *
 * This version has no position source yet: starting to follow the position
 * or to record a track tells the user that no source is set up and leaves
 * both flags off, and stopping has nothing to stop.
 */
class LocationManager : public AbstractLocationManager
{
    Q_OBJECT

public:
    /// @p handler is the map handler of the interface lifetime; nothing is owned.
    LocationManager(GlobalMapHandler *handler, GlobalSettings *settings, DatabaseManager *database,
                    QObject *parent = nullptr);

    Q_INVOKABLE void startTracking() override;
    Q_INVOKABLE void stopTracking() override;
    Q_INVOKABLE void startRecording(GpsTrack *track) override;
    Q_INVOKABLE void stopRecording() override;

private Q_SLOTS:
    /// Both flags off, then the message that no source is set up.
    void sendNotInitializedError();
};
