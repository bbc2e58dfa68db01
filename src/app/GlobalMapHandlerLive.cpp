// The live services of the map handler: the live-tracking services that
// upload the recorded points and the live polling of other users.

#include "GlobalMapHandler.h"

#include <AbstractLivePollingService.h>
#include <AbstractLiveTrackingService.h>
#include <DatabaseManager.h>
#include <LivePollingServiceUser.h>
#include <QQmlObjectListModel.h>

void GlobalMapHandler::initializeLiveTrackingService(AbstractLiveTrackingService *service)
{
    m_liveTrackingServices->append(service);
    m_database->fillDatabaseParameterItem(service);
    // Older versions stored secrets among the options; the service holds them safely now.
    const QStringList secretKeys = service->secretOptionKeysHeldElsewhere();
    if (!secretKeys.isEmpty())
        m_database->deleteDatabaseParameters(service, secretKeys);
}

void GlobalMapHandler::initializeLivePollingService(AbstractLivePollingService *service)
{
    m_livePollingServices->append(service);
    connect(service, &AbstractLivePollingService::addNewUser, this, &GlobalMapHandler::addNewLivePollingUser);
    m_database->fillDatabaseParameterItem(service);
}
