import QtQuick 2.12
import QtQuick.Controls 2.12
import "../components"
import "../components/EditedRecord.js" as EditedRecord

// The fields of one track: name, description, category and the look of its
// line. "Save" writes them into the database; a track not stored yet (a new
// empty track) is stored and joins the list. When the database refuses it
// otherwise, the track keeps its former values. A new track
// meant for recording (its startRecording flag set) is shown in the map on
// save, and the window starts recording into it there. Changes of a stored
// track that the database refuses while another program holds it stay in the
// track and are stored once it is free (GlobalMapHandler.storeTrackFields).
SettingsView {
    id: view
    objectName: "trackMetadataView"

    property var page: null
    property var track: null
    readonly property bool isNew: track !== null && track.dbRowId < 1

    function values() {
        return {
            name: nameField.text.trim(),
            description: descriptionField.text,
            cat_activity_id: categoryBox.selectedId(),
            color: defaultColorCheck.checked ? -1 : GlobalMapHandler.getIntFromColorString(colorField.text.trim()),
            line_width: widthBox.value,
            opacity: opacitySlider.value
        }
    }

    // The fields start from the track's values; they keep what was typed
    // when the database refuses it.
    function load() {
        nameField.text = track.name
        descriptionField.text = track.description
        defaultColorCheck.checked = track.color < 0
        colorField.text = track.color < 0 ? "" : GlobalMapHandler.getColorFromInt(track.color).toString()
        widthBox.value = Math.max(0, track.line_width)
        opacitySlider.value = track.opacity
    }

    // Whether the track keeps what was typed: stored, or kept while another
    // program holds the database; the user is told when it is not stored.
    function store(record) {
        return GlobalMapHandler.storeTrackFields(record)
    }

    function save() {
        if (!EditedRecord.store(track, values(), store))
            return
        if (isNew || gpsTracks.getIndexForTrack(track, true) < 0) {
            gpsTracks.append(track)
            gpsTracks.sortTracks()
            gpsTracks.selectedIndex = gpsTracks.getIndexForTrack(track, true)
        }
        if (track.startRecording)
            gpsTracks.openGpsTrackInMap(track, false, false)
        view.page.editingDone()
    }

    function cancel() {
        track.startRecording = false
        view.page.editingDone()
    }

    Label { text: qsTr("Name") + GlobalSettings.emptyString }
    TextField {
        id: nameField
        objectName: "trackNameField"
        width: parent.width
    }
    Label { text: qsTr("Description") + GlobalSettings.emptyString }
    FramedTextArea {
        id: descriptionField
        objectName: "trackDescriptionField"
        width: parent.width
        wrapMode: TextEdit.Wrap
    }
    Label { text: qsTr("Category") + GlobalSettings.emptyString }
    CategoryBox {
        id: categoryBox
        objectName: "trackCategoryBox"
        width: parent.width
        categories: trackCategoryModel
        categoryId: view.track.cat_activity_id
    }
    CheckBox {
        id: defaultColorCheck
        objectName: "defaultColorCheck"
        text: qsTr("Default line colour") + GlobalSettings.emptyString
    }
    Row {
        visible: !defaultColorCheck.checked
        spacing: 10
        TextField {
            id: colorField
            objectName: "trackColorField"
            placeholderText: "#rrggbb"
        }
        Rectangle {
            width: 40
            height: colorField.height
            border.color: GlobalAppStyle.mediumFrameColor
            color: colorField.text.trim()
        }
    }
    Label { text: qsTr("Line width (0: the default width)") + GlobalSettings.emptyString }
    NumberSpinBox {
        id: widthBox
        objectName: "trackWidthBox"
        from: 0
        to: 30
    }
    Label { text: qsTr("Opacity") + GlobalSettings.emptyString }
    Slider {
        id: opacitySlider
        width: parent.width
        from: 0.1
        to: 1
    }
    Row {
        spacing: 10
        Button {
            objectName: "trackCancelButton"
            text: qsTr("Cancel") + GlobalSettings.emptyString
            onClicked: view.cancel()
        }
        Button {
            objectName: "trackSaveButton"
            text: qsTr("Save") + GlobalSettings.emptyString
            enabled: nameField.text.trim() !== "" && widthBox.acceptable
                     && (defaultColorCheck.checked || /^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/.test(colorField.text.trim()))
            onClicked: view.save()
        }
    }

    Component.onCompleted: load()
}
