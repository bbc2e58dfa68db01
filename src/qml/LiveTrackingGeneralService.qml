import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "components"

// The options of the custom tracking service: its address template.
LiveServiceOptions {
    id: form
    objectName: "liveTrackingGeneralService"

    property var managerPage: null

    service: QmlSharedSingleton.selectedLiveTrackingService
    intervalLabel: qsTr("Sending interval") + GlobalSettings.emptyString
    fields: [
        Label { text: qsTr("Service url*") + GlobalSettings.emptyString },
        TextField {
            id: urlField
            objectName: "urlField"
            width: parent.width
            selectByMouse: true
            placeholderText: form.service ? form.service.defaultUrl() : ""
        },
        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("* Consult the documentation for details about possible parameters.") + GlobalSettings.emptyString
        }
    ]

    onLoadRequested: urlField.text = service.url
    onApplyRequested: service.url = urlField.text
    onClosed: managerPage.selectEntry(0)
}
