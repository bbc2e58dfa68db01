import QtQuick 2.12
import eu.ombrelin 1.0
import "components"

// The live polling services; "Options" opens the options page of one.
LiveServiceList {
    id: list
    objectName: "livePollingServiceList"

    property var managerPage: null

    model: livePollingServices
    onOptionsRequested: {
        QmlSharedSingleton.selectedLivePollingService = service
        managerPage.showView(service.getQmlOptionsPageUrl(), () => service.name, {managerPage: managerPage})
    }
}
