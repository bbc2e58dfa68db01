// The live services of the map handler: the live-tracking services that
// upload the recorded points and the live polling of other users.

#include "GlobalMapHandler.h"

#include <AbstractLivePollingService.h>
#include <AbstractLiveTrackingService.h>
#include <BackgroundNetworkThread.h>
#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <LocationManager.h>
#include <LivePollingServiceUser.h>
#include <QQmlObjectListModel.h>

#include <QtDebug>

void GlobalMapHandler::initializeLiveTrackingService(AbstractLiveTrackingService *service)
{
    m_liveTrackingServices->append(service);
    connect(service, &AbstractLiveService::isEnabledChanged, this, &GlobalMapHandler::checkAndStartLiveTracking);
    m_database->fillDatabaseParameterItem(service);
    // Older versions stored secrets among the options; the service holds them safely now.
    const QStringList secretKeys = service->secretOptionKeysHeldElsewhere();
    // Refused, they stay for the next start to delete; the service reads them no more.
    if (!secretKeys.isEmpty() && !m_database->deleteDatabaseParameters(service, secretKeys))
        qWarning().noquote() << "The old rows of the secrets of a live-tracking service stay until the next start:"
                             << service->name();
}

void GlobalMapHandler::initializeLivePollingService(AbstractLivePollingService *service)
{
    m_livePollingServices->append(service);
    connect(service, &AbstractLivePollingService::addNewUser, this, &GlobalMapHandler::addNewLivePollingUser);
    // Stored options that enable the service start it.
    connect(service, &AbstractLiveService::isEnabledChanged, this, &GlobalMapHandler::checkLivePollingState);
    m_database->fillDatabaseParameterItem(service);
}

void GlobalMapHandler::checkAndStartLiveTracking()
{
    if (!m_backgroundNetworkThread)
        return;
    bool active = false;
    if (m_locationManager->isRecording()) {
        for (const AbstractLiveTrackingService *service : m_liveTrackingServices->toList()) {
            if (service->isEnabled()) {
                active = true;
                break;
            }
        }
    }
    // Started again on every call, so that a changed interval takes effect at once.
    if (active)
        Q_EMIT m_backgroundNetworkThread->startTimer(m_settings->backgroundBulkUploadInterval() * 1000);
    else
        Q_EMIT m_backgroundNetworkThread->stopTimer();
    if (m_liveTrackingActive != active) {
        m_liveTrackingActive = active;
        Q_EMIT liveTrackingActiveChanged(active);
    }
}

void GlobalMapHandler::checkLivePollingState()
{
    bool active = false;
    for (AbstractLivePollingService *service : m_livePollingServices->toList()) {
        if (service->isEnabled() && !service->isRunning())
            service->startService();
        else if (!service->isEnabled() && service->isRunning())
            service->stopService();
        active = active || service->isEnabled();
    }
    if (m_livePollingActive != active) {
        m_livePollingActive = active;
        Q_EMIT livePollingActiveChanged(active);
    }
}
