import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "components"

// Live tracking: the services that upload the recorded positions and those
// that poll the positions of others. Opened on "LivePollingGeneralPage.qml"
// it starts with the polling services, else with the sending services.
ManagerPage {
    id: page

    function handleItemLoaded() {
        if (initialPushPage === "LivePollingGeneralPage.qml")
            Qt.callLater(selectEntry, 1)
    }

    BaseMenuItem {
        id: sendingEntry
        label: qsTr("Sending services") + GlobalSettings.emptyString
        section: qsTr("Live tracking") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(Qt.resolvedUrl("LiveTrackingGeneralPage.qml"), () => label, {managerPage: page})
        Component.onCompleted: page.menuModel.prepend(sendingEntry)
    }
    BaseMenuItem {
        id: pollingEntry
        label: qsTr("Polling services") + GlobalSettings.emptyString
        section: qsTr("Live tracking") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(Qt.resolvedUrl("LivePollingGeneralPage.qml"), () => label, {managerPage: page})
        Component.onCompleted: page.menuModel.prepend(pollingEntry)
    }
}
