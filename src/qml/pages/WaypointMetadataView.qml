import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import QtMultimedia 5.12
import eu.ombrelin 1.0
import "../components"
import "../components/EditedRecord.js" as EditedRecord

// Edits one waypoint of a track: name, description, category, link,
// position, altitude, and its attachment, a photo or a sound note. Save
// stores it through the map handler; Cancel, and Save once the database took
// the waypoint, call `finished`. Changes of a stored waypoint that the
// database refuses while another program holds it count as taken: the
// waypoint keeps them, and they are stored once the database is free
// (GlobalMapHandler.addWaypointPoint). The fields are filled from the
// waypoint once: when the database refuses otherwise, the waypoint keeps what
// it held and the editor stays open with what was typed.
Flickable {
    id: view
    objectName: "waypointMetadataView"

    property var track: null
    property var waypoint: null
    // The new attachment, and the picture made from a photo.
    property string attachment: waypoint ? waypoint.attachment : ""
    property string attachment2: waypoint ? waypoint.attachment2 : ""
    // The kind of the new attachment, stored with it.
    property int attachmentType: waypoint ? waypoint.attachment_type : TrackWaypoint.AttachmentDefault
    // The file reserved for a sound note; removed when no note took it.
    property string audioTarget: ""
    // The picture made here from a chosen photo; removed when the waypoint did not keep it.
    property string madePicture: ""
    property string recorderMessage: ""
    readonly property bool hasSound: attachment !== "" && attachment === audioTarget
    // Degrees to a tenth of a millimetre; altitudes to the centimetre (or a
    // hundredth of a foot), in the short unit, beyond any place on earth.
    readonly property int coordinateDecimals: 9
    readonly property real highestAltitude: 100000
    // The altitude in metres that the field shows in the user's unit.
    property real heldAltitude: NaN

    signal finished()

    // Removes the picture made here unless the waypoint keeps it.
    function dropMadePicture() {
        if (madePicture !== "" && (!waypoint || waypoint.attachment2 !== madePicture))
            GlobalMapHandler.deleteFile(GlobalSettings.convertIconPathToFullPath(madePicture, false))
        madePicture = ""
    }

    function save() {
        var values = {
            name: nameField.text,
            description: descriptionField.text,
            url: urlField.text,
            wp_cat_id: categoryBox.selectedId(),
            // Untouched fields hold the stored values themselves.
            latitude: latitudeField.number,
            longitude: longitudeField.number,
            attachment: attachment,
            attachment2: attachment2,
            attachment_type: attachment !== "" ? attachmentType : TrackWaypoint.AttachmentDefault
        }
        // The altitude is shown in the user's unit: converted back only when
        // it was typed, so that an untouched one stays exactly as stored.
        if (altitudeField.edited)
            values.altitude = MapUnitsHandler.convertToMeters(altitudeField.number)
        if (EditedRecord.store(waypoint, values, function (record) { return GlobalMapHandler.addWaypointPoint(record, track) }))
            finished()
    }

    // The fields start from the waypoint's values.
    function load() {
        nameField.text = waypoint.name
        descriptionField.text = waypoint.description
        urlField.text = waypoint.url
        latitudeField.value = waypoint.latitude
        longitudeField.value = waypoint.longitude
        heldAltitude = waypoint.altitude
    }

    contentHeight: form.height + 20
    clip: true
    ScrollBar.vertical: ScrollBar {}

    QmlAudioRecorder {
        id: recorder
        onRecordingFinished: {
            view.attachment = filename
            view.attachment2 = ""
            view.attachmentType = TrackWaypoint.AttachmentAudio
            view.recorderMessage = ""
            player.source = GlobalMapHandler.convertLocalFileToUrlString(filename)
        }
        onRecordingError: view.recorderMessage = message
    }

    Audio {
        id: player
    }

    Connections {
        target: GlobalMapHandler
        function onWaypointImagePicked(imagePathFullPath, iconFilename) {
            view.dropMadePicture()
            view.madePicture = iconFilename
            view.attachment = imagePathFullPath
            view.attachment2 = iconFilename
            view.attachmentType = TrackWaypoint.AttachmentImage
        }
    }

    Component.onCompleted: {
        if (waypoint)
            load()
        audioTarget = GlobalMapHandler.getNextAvailableAudioFilename("audio")
        if (audioTarget !== "")
            recorder.setTargetFilename(audioTarget)
    }
    Component.onDestruction: {
        if (recorder.recording)
            recorder.toggleRecording()
        if (audioTarget !== "" && (!waypoint || waypoint.attachment !== audioTarget))
            GlobalMapHandler.deleteFile(audioTarget)
        dropMadePicture()
    }

    GridLayout {
        id: form
        x: 10
        y: 10
        width: view.width - 20
        columns: 2
        columnSpacing: 10

        Label { text: qsTr("Name") + GlobalSettings.emptyString }
        TextField { id: nameField; objectName: "waypointName"; Layout.fillWidth: true }
        Label { text: qsTr("Description") + GlobalSettings.emptyString }
        TextField { id: descriptionField; objectName: "waypointDescription"; Layout.fillWidth: true }
        Label { text: qsTr("Category") + GlobalSettings.emptyString }
        CategoryBox {
            id: categoryBox
            objectName: "waypointCategoryBox"
            Layout.fillWidth: true
            categories: waypointCategoryModel
            categoryId: view.waypoint ? view.waypoint.wp_cat_id : -1
        }
        Label { text: qsTr("Website") + GlobalSettings.emptyString }
        TextField { id: urlField; Layout.fillWidth: true }
        Label { text: qsTr("Latitude") + GlobalSettings.emptyString }
        NumberField {
            id: latitudeField
            objectName: "waypointLatitude"
            Layout.fillWidth: true
            from: -90
            to: 90
            decimals: view.coordinateDecimals
        }
        Label { text: qsTr("Longitude") + GlobalSettings.emptyString }
        NumberField {
            id: longitudeField
            objectName: "waypointLongitude"
            Layout.fillWidth: true
            from: -180
            to: 180
            decimals: view.coordinateDecimals
        }
        Label { textFormat: Text.PlainText; text: qsTr("Altitude") + " (" + MapUnitsHandler.getShortDistanceString() + ")" + GlobalSettings.emptyString }
        NumberField {
            id: altitudeField
            objectName: "waypointAltitude"
            Layout.fillWidth: true
            from: -view.highestAltitude
            to: view.highestAltitude
            decimals: 2
            value: MapUnitsHandler.convertFromMeters(view.heldAltitude)
        }

        Label { text: qsTr("Photo") + GlobalSettings.emptyString }
        RowLayout {
            Layout.fillWidth: true
            Image {
                objectName: "waypointPicture"
                visible: view.attachment2 !== ""
                source: view.attachment2 !== "" ? GlobalSettings.convertIconPathToFullPath(view.attachment2) : ""
                Layout.preferredWidth: 80
                Layout.preferredHeight: 80
                fillMode: Image.PreserveAspectFit
            }
            Button {
                objectName: "choosePhotoButton"
                text: qsTr("Choose photo") + GlobalSettings.emptyString
                onClicked: GlobalMapHandler.openImagePicker()
            }
        }

        Label { text: qsTr("Sound note") + GlobalSettings.emptyString }
        ColumnLayout {
            Layout.fillWidth: true
            RowLayout {
                Button {
                    objectName: "soundNoteRecordButton"
                    enabled: view.audioTarget !== ""
                    text: (recorder.recording ? qsTr("Stop") : qsTr("Record")) + GlobalSettings.emptyString
                    onClicked: recorder.toggleRecording()
                }
                Button {
                    visible: view.hasSound
                    text: (player.playbackState === Audio.PlayingState ? qsTr("Stop") : qsTr("Play")) + GlobalSettings.emptyString
                    onClicked: player.playbackState === Audio.PlayingState ? player.stop() : player.play()
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "recorderMessage"
                Layout.fillWidth: true
                visible: text !== ""
                text: view.recorderMessage
                color: "red"
                wrapMode: Text.Wrap
            }
        }

        RowLayout {
            Layout.columnSpan: 2
            Layout.alignment: Qt.AlignRight
            Button {
                objectName: "waypointCancel"
                text: qsTr("Cancel") + GlobalSettings.emptyString
                onClicked: view.finished()
            }
            Button {
                objectName: "waypointSave"
                text: qsTr("Save") + GlobalSettings.emptyString
                enabled: latitudeField.acceptable && longitudeField.acceptable && altitudeField.acceptable
                onClicked: view.save()
            }
        }
    }
}
