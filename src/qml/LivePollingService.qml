import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "components"

// The options of the custom polling service: its address template and
// whether the users' lines are drawn.
LiveServiceOptions {
    id: form
    objectName: "livePollingService"

    property var managerPage: null

    service: QmlSharedSingleton.selectedLivePollingService
    intervalLabel: qsTr("Polling interval") + GlobalSettings.emptyString
    fields: [
        Label { text: qsTr("Service url") + GlobalSettings.emptyString },
        TextField {
            id: urlField
            objectName: "urlField"
            width: parent.width
            selectByMouse: true
            placeholderText: form.service ? form.service.defaultUrl() : ""
        }
    ]

    trailingFields: CheckBox {
        id: drawTrackBox
        objectName: "drawTrackBox"
        text: qsTr("Draw track") + GlobalSettings.emptyString
        checked: true
    }

    onLoadRequested: {
        urlField.text = service.url
        drawTrackBox.checked = service.drawTrack
    }
    onApplyRequested: {
        service.url = urlField.text
        service.drawTrack = drawTrackBox.checked
    }
    onClosed: managerPage.selectEntry(1)
}
