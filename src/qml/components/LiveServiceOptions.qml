import QtQuick 2.12
import QtQuick.Controls 2.12

// The options form of a live service: "Enable service", the service's own
// `fields`, the interval (whole seconds), `trailingFields` and the buttons.
// The fields are filled from the service once (the page fills its own on
// loadRequested). "Save", offered only while the interval's text is a
// number, has the page apply its own fields (applyRequested), sets the
// interval, and enables or disables the service only then: an enabled
// service sends at once, and its first request must go to the address just
// typed, never to the one it replaces. The service's options are stored at
// once (GlobalMapHandler.storeOptions); when the database refuses, the
// service takes back its former options and the form stays with what was
// typed. Cancel, and Save once stored, end with closed().
SettingsView {
    id: form

    property var service: null
    property string intervalLabel: ""
    property alias serviceEnabled: enableBox.checked
    property alias interval: intervalBox.value
    property alias fields: fieldColumn.data
    // Controls after the interval.
    property alias trailingFields: trailingColumn.data

    signal loadRequested()
    signal applyRequested()
    signal closed()

    Component.onCompleted: {
        if (!service)
            return
        enableBox.checked = service.isEnabled
        intervalBox.value = Math.max(intervalBox.from, Math.min(intervalBox.to, service.minInterval))
        loadRequested()
    }

    CheckBox {
        id: enableBox
        objectName: "enableServiceBox"
        text: qsTr("Enable service") + GlobalSettings.emptyString
    }
    Column {
        id: fieldColumn
        width: parent.width
        spacing: 8
    }
    Label { textFormat: Text.PlainText; text: form.intervalLabel }
    NumberSpinBox {
        id: intervalBox
        objectName: "intervalBox"
        from: 10
        to: 3600
        stepSize: 1
        value: 60
    }
    Column {
        id: trailingColumn
        width: parent.width
        spacing: 8
    }
    Row {
        spacing: 10
        Button {
            objectName: "cancelButton"
            text: qsTr("Cancel") + GlobalSettings.emptyString
            onClicked: form.closed()
        }
        Button {
            objectName: "saveButton"
            text: qsTr("Save") + GlobalSettings.emptyString
            enabled: intervalBox.acceptable
            onClicked: {
                var stored = GlobalMapHandler.storeOptions(form.service, function () {
                    form.applyRequested()
                    form.service.minInterval = form.interval
                    form.service.isEnabled = form.serviceEnabled
                })
                if (stored)
                    form.closed()
            }
        }
    }
}
