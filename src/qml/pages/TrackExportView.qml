import QtQuick 2.12
import QtQuick.Controls 2.12
import "../components"

// Exports the ticked tracks that the filter shows into a folder, as GPX or
// KML. Each file is named after its track, after its date when so set, and
// a single track after the typed name; an existing file is never replaced.
SettingsView {
    id: view
    objectName: "trackExportView"

    property var page: null
    readonly property var formats: gpsTracks.getSupportedTrackFileTypes(false)

    Label { text: qsTr("Target folder") + GlobalSettings.emptyString }
    Row {
        width: parent.width
        spacing: 10
        TextField {
            id: folderField
            objectName: "exportFolderField"
            width: parent.width - chooseButton.width - 10
            text: gpsTracks.getDefaultMultiTrackExportPath()
        }
        Button {
            id: chooseButton
            text: qsTr("Choose") + GlobalSettings.emptyString
            onClicked: {
                var folder = gpsTracks.selectTrackExportPath()
                if (folder !== "")
                    folderField.text = folder
            }
        }
    }
    SettingSwitch {
        id: dateSwitch
        objectName: "exportDateSwitch"
        setting: "useDateAsTrackExportFilename"
        text: qsTr("Name the files after the tracks' dates") + GlobalSettings.emptyString
    }
    Label {
        visible: !dateSwitch.checked && view.page.checkedVisibleCount === 1
        text: qsTr("File name") + GlobalSettings.emptyString
    }
    TextField {
        id: nameField
        objectName: "exportNameField"
        visible: !dateSwitch.checked && view.page.checkedVisibleCount === 1
        width: parent.width
        placeholderText: qsTr("The track's name") + GlobalSettings.emptyString
    }
    Label { text: qsTr("Format") + GlobalSettings.emptyString }
    ComboBox {
        id: formatBox
        objectName: "exportFormatBox"
        width: parent.width
        model: view.formats
    }
    Button {
        objectName: "exportButton"
        text: qsTr("Export %n track(s)", "", view.page.checkedVisibleCount) + GlobalSettings.emptyString
        enabled: folderField.text.trim() !== ""
        onClicked: {
            // Several tracks, or no typed name: each file is named after its track.
            var name = dateSwitch.checked ? "%%date%%" : nameField.text.trim()
            gpsTracks.exportTracks(null, folderField.text.trim() + "/" + name, view.formats[formatBox.currentIndex])
        }
    }
}
