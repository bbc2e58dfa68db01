import QtQuick 2.12
import QtQuick.Controls 2.12
import "../components"

// How waypoints are added and shown: whether a new waypoint opens its page
// first, the category it gets, the size of the markers and of imported
// icons, and photos as markers.
SettingsView {
    objectName: "waypointSettings"

    SettingSwitch {
        objectName: "showWaypointDialogOnAddSwitch"
        setting: "showWaypointDialogOnAdd"
        text: qsTr("Open the waypoint's page when a waypoint is added") + GlobalSettings.emptyString
    }
    SettingSwitch {
        objectName: "showPhotoForPhotoWaypointsSwitch"
        setting: "showPhotoForPhotoWaypoints"
        text: qsTr("Show the photo of a waypoint as its marker") + GlobalSettings.emptyString
    }

    Label { text: qsTr("Category of new waypoints") + GlobalSettings.emptyString }
    CategoryBox {
        objectName: "defaultWaypointCategoryBox"
        width: parent.width
        categories: waypointCategoryModel
        categoryId: GlobalSettings.defaultWaypointCategoryId
        onActivated: GlobalSettings.defaultWaypointCategoryId = selectedId()
    }

    SettingSpinBox {
        objectName: "waypointSize"
        setting: "waypointSize"
        text: qsTr("Size of waypoint icons (pixels)") + GlobalSettings.emptyString
        from: 20
        to: 200
        stepSize: 5
    }
    SettingSpinBox {
        objectName: "waypointScaleFactor"
        setting: "waypointScaleFactor"
        text: qsTr("Scale factor of waypoint icons") + GlobalSettings.emptyString
        from: 0.5
        to: 4
        stepSize: 0.1
        decimals: 1
    }
    SettingSpinBox {
        objectName: "maximumIconSize"
        setting: "maximumIconSize"
        text: qsTr("Largest side of an imported icon (pixels)") + GlobalSettings.emptyString
        from: 16
        to: 512
        stepSize: 16
    }
}
