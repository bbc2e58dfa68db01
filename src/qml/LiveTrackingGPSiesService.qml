import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "components"

// The options of the GPSies live tracking: the account and its PIN, which is
// never shown.
LiveServiceOptions {
    id: form
    objectName: "liveTrackingGPSiesService"

    property var managerPage: null

    service: QmlSharedSingleton.selectedLiveTrackingService
    intervalLabel: qsTr("Sending interval") + GlobalSettings.emptyString
    fields: [
        Label {
            objectName: "gpsiesCredit"
            text: "<a href=\"gpsies\">" + qsTr("Live tracking by GPSies") + GlobalSettings.emptyString + "</a>"
            onLinkActivated: GlobalMapHandler.openUrlExternal(form.service.homePageUrl())
        },
        Label { text: qsTr("Username") + GlobalSettings.emptyString },
        TextField {
            id: usernameField
            objectName: "usernameField"
            width: parent.width
            selectByMouse: true
        },
        Label { text: qsTr("PIN") + GlobalSettings.emptyString },
        TextField {
            id: pinField
            objectName: "pinField"
            width: parent.width
            echoMode: TextInput.Password
        },
        Label { text: qsTr("FileId (optional)") + GlobalSettings.emptyString },
        TextField {
            id: fileIdField
            objectName: "fileIdField"
            width: parent.width
            selectByMouse: true
        }
    ]

    onLoadRequested: {
        usernameField.text = service.username
        pinField.text = service.pin
        fileIdField.text = service.fileId
    }
    onApplyRequested: {
        service.username = usernameField.text
        service.pin = pinField.text
        service.fileId = fileIdField.text
    }
    onClosed: managerPage.selectEntry(0)
}
