import QtQuick 2.12
import QtQuick.Controls 2.12
import "../components"

// How tracks and routes are opened, created and drawn: what an import and a
// new track do, the category they get, and the line of tracks without a
// look of their own.
SettingsView {
    objectName: "trackSettings"

    SettingSwitch {
        objectName: "openTrackAfterLoadingSwitch"
        setting: "openTrackAfterLoading"
        text: qsTr("Show an imported track in the map") + GlobalSettings.emptyString
    }
    SettingSwitch {
        objectName: "showMetadataPageOnCreateNewTrackSwitch"
        setting: "showMetadataPageOnCreateNewTrack"
        text: qsTr("Name a new track before it records") + GlobalSettings.emptyString
    }

    Label { text: qsTr("Category of new and imported tracks") + GlobalSettings.emptyString }
    CategoryBox {
        objectName: "defaultTrackCategoryBox"
        width: parent.width
        categories: trackCategoryModel
        categoryId: GlobalSettings.defaultTrackCategoryId
        onActivated: GlobalSettings.defaultTrackCategoryId = selectedId()
    }

    SettingSpinBox {
        objectName: "defaultTrackLineWidth"
        setting: "defaultTrackLineWidth"
        text: qsTr("Line width") + GlobalSettings.emptyString
        from: 1
        to: 20
    }
    SettingColour {
        objectName: "defaultTrackColor"
        setting: "defaultTrackColor"
        text: qsTr("Colour of tracks") + GlobalSettings.emptyString
    }
    SettingColour {
        objectName: "defaultSelectedTrackColor"
        setting: "defaultSelectedTrackColor"
        text: qsTr("Colour of the current track") + GlobalSettings.emptyString
    }
    SettingColour {
        objectName: "defaultRouteColor"
        setting: "defaultRouteColor"
        text: qsTr("Colour of routes") + GlobalSettings.emptyString
    }
}
