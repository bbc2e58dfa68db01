import QtQuick 2.12
import QtQuick.Controls 2.12
import "../components"

// Combines the ticked tracks that the filter shows into a new track, either
// keeping their segments or joining all their points into one segment.
SettingsView {
    id: view
    objectName: "trackCombineView"

    property var page: null

    Label { text: qsTr("Name of the new track") + GlobalSettings.emptyString }
    TextField {
        id: nameField
        objectName: "combineNameField"
        width: parent.width
        text: qsTr("Combined track") + GlobalSettings.emptyString
    }
    Label { text: qsTr("Category") + GlobalSettings.emptyString }
    CategoryBox {
        id: categoryBox
        objectName: "combineCategoryBox"
        width: parent.width
        categories: trackCategoryModel
        categoryId: GlobalSettings.defaultTrackCategoryId
    }
    SettingSwitch {
        objectName: "combineAsSegmentSwitch"
        setting: "trackCombineAsSegment"
        text: qsTr("Keep each track's segments") + GlobalSettings.emptyString
    }
    Button {
        objectName: "combineButton"
        text: qsTr("Combine %Ln track(s)", "", view.page.checkedVisibleCount) + GlobalSettings.emptyString
        enabled: nameField.text.trim() !== ""
        onClicked: gpsTracks.combineTracks(categoryBox.selectedId(), GlobalSettings.trackCombineAsSegment,
                                           nameField.text.trim())
    }
}
