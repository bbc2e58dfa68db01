import QtQuick 2.12
import QtQuick.Controls 2.12

// Asked when recording starts while a track is current: go on with that
// track, go on in a new segment of it, record a new track, or cancel.
ModalFrame {
    id: dialog

    signal continueTrack()
    signal newSegment()
    signal newTrack()
    signal canceled()

    title: qsTr("Options") + GlobalSettings.emptyString

    function open() {
        visible = true
    }

    function reject() {
        visible = false
        canceled()
    }

    function choose(choice) {
        visible = false
        choice()
    }

    Column {
        width: parent.width
        spacing: 10

        Button {
            objectName: "continueTrackButton"
            width: parent.width
            text: qsTr("Continue track") + GlobalSettings.emptyString
            onClicked: dialog.choose(dialog.continueTrack)
        }
        Button {
            objectName: "newSegmentButton"
            width: parent.width
            text: qsTr("New Segment") + GlobalSettings.emptyString
            onClicked: dialog.choose(dialog.newSegment)
        }
        Button {
            objectName: "newTrackButton"
            width: parent.width
            text: qsTr("New track") + GlobalSettings.emptyString
            onClicked: dialog.choose(dialog.newTrack)
        }
        Button {
            objectName: "cancelRecordingButton"
            width: parent.width
            text: qsTr("Cancel") + GlobalSettings.emptyString
            onClicked: dialog.reject()
        }
    }
}
