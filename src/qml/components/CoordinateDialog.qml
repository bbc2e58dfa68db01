import QtQuick 2.12
import QtQuick.Controls 2.12
import QtPositioning 5.12

// "Enter geo position": latitude and longitude in decimal degrees, in the
// interface language's notation. Ok is offered only for a position on the
// globe; accepting emits `accepted` with the coordinate.
ModalFrame {
    id: dialog

    signal accepted(var coordinate)

    readonly property real latitude: latitudeField.number
    readonly property real longitude: longitudeField.number
    readonly property bool valid: latitudeField.acceptable && longitudeField.acceptable
    // Degrees to a tenth of a millimetre.
    readonly property int coordinateDecimals: 9

    function open(coordinate) {
        latitudeField.value = coordinate.latitude
        longitudeField.value = coordinate.longitude
        latitudeField.reset()
        longitudeField.reset()
        visible = true
        latitudeField.forceActiveFocus()
    }

    function accept() {
        if (!valid)
            return
        visible = false
        accepted(QtPositioning.coordinate(latitude, longitude))
    }

    function reject() {
        visible = false
    }

    title: qsTr("Enter geo position") + GlobalSettings.emptyString

    Text {
        text: qsTr("Latitude") + GlobalSettings.emptyString
        color: GlobalAppStyle.textColor
    }
    NumberField {
        id: latitudeField
        objectName: "latitudeField"
        width: parent.width
        from: -90
        to: 90
        decimals: dialog.coordinateDecimals
        onAccepted: dialog.accept()
    }
    Text {
        text: qsTr("Longitude") + GlobalSettings.emptyString
        color: GlobalAppStyle.textColor
    }
    NumberField {
        id: longitudeField
        objectName: "longitudeField"
        width: parent.width
        from: -180
        to: 180
        decimals: dialog.coordinateDecimals
        onAccepted: dialog.accept()
    }

    Row {
        anchors.right: parent.right
        spacing: 10
        Button {
            text: qsTr("Cancel") + GlobalSettings.emptyString
            onClicked: dialog.reject()
        }
        Button {
            objectName: "coordinateOkButton"
            text: qsTr("Ok") + GlobalSettings.emptyString
            enabled: dialog.valid
            onClicked: dialog.accept()
        }
    }
}
