import QtQuick 2.12
import eu.ombrelin 1.0
import "components"

// The live-tracking services; "Options" opens the options page of one.
LiveServiceList {
    id: list
    objectName: "liveTrackingServiceList"

    property var managerPage: null

    model: liveTrackingServices
    onOptionsRequested: {
        QmlSharedSingleton.selectedLiveTrackingService = service
        managerPage.showView(service.getQmlOptionsPageUrl(), () => service.name, {managerPage: managerPage})
    }
}
