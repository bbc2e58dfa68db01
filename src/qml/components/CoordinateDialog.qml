import QtQuick 2.12
import QtQuick.Controls 2.12
import QtPositioning 5.12

// "Enter geo position": latitude and longitude in decimal degrees. Ok is
// offered only for a position on the globe; accepting emits `accepted` with
// the coordinate.
ModalFrame {
    id: dialog

    signal accepted(var coordinate)

    readonly property real latitude: Number(latitudeField.text.replace(",", "."))
    readonly property real longitude: Number(longitudeField.text.replace(",", "."))
    readonly property bool valid: latitudeField.text.trim() !== "" && longitudeField.text.trim() !== ""
                                  && isFinite(latitude) && isFinite(longitude)
                                  && Math.abs(latitude) <= 90 && Math.abs(longitude) <= 180

    function open(coordinate) {
        latitudeField.text = coordinate.latitude.toFixed(6)
        longitudeField.text = coordinate.longitude.toFixed(6)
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
    TextField {
        id: latitudeField
        objectName: "latitudeField"
        width: parent.width
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onAccepted: dialog.accept()
    }
    Text {
        text: qsTr("Longitude") + GlobalSettings.emptyString
        color: GlobalAppStyle.textColor
    }
    TextField {
        id: longitudeField
        objectName: "longitudeField"
        width: parent.width
        inputMethodHints: Qt.ImhFormattedNumbersOnly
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
