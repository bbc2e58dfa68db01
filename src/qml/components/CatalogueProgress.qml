import QtQuick 2.12
import QtQuick.Controls 2.12

// The progress of a catalogue request over its page: a busy indicator, the
// text of the running request and a cancel button, which asks the catalogue
// to stop. Every other input is kept from the page below.
Rectangle {
    id: progress

    property alias text: progressText.text
    // The object whose cancelRequest() the button calls.
    property var cancelable: null

    function show(message) {
        text = message
        visible = true
    }

    function hide() {
        visible = false
    }

    visible: false
    color: "#cc000000"

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Column {
        anchors.centerIn: parent
        width: parent.width * 0.8
        spacing: 10

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: progress.visible
        }

        Text {
            id: progressText
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "white"
        }

        Button {
            id: cancelButton
            objectName: "cancelButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Cancel")
            enabled: progress.cancelable !== null
            onClicked: progress.cancelable.cancelRequest()
        }
    }
}
