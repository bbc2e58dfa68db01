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

    // The file name handed to the export: the typed name of a single track's
    // file, made a valid name of a file in the target folder so that a
    // separator makes no subfolder. Empty for several tracks or when nothing
    // usable was typed: each file is then named after its track, whose name
    // the export makes valid the same way.
    function fileName() {
        if (dateSwitch.checked)
            return "%%date%%"
        if (view.page.checkedVisibleCount !== 1)
            return ""
        return GlobalMapHandler.validateFilename(nameField.text).trim()
    }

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
        text: qsTr("Export %Ln track(s)", "", view.page.checkedVisibleCount) + GlobalSettings.emptyString
        enabled: folderField.text.trim() !== ""
        onClicked: gpsTracks.exportTracks(null, folderField.text.trim() + "/" + view.fileName(),
                                          view.formats[formatBox.currentIndex])
    }
}
