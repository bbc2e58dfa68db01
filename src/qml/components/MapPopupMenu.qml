import QtQuick 2.12
import QtQuick.Controls 2.12
import QtPositioning 5.12

// The map's pop-up menu for the place under the mouse; not while the
// progress overlay shows or when the settings turn it off.
PopupMenu {
    id: menu
    objectName: "mapPopupMenu"

    property var coordinate: QtPositioning.coordinate()
    property Item mainMap: null
    property QtObject waypoints: null

    // Opens at @p point of the map.
    function openAt(point) {
        if (GlobalMapHandler.showProgressIndicator || GlobalSettings.disableMapPopupMenu)
            return
        var map = mainMap.mapItem
        coordinate = map.toCoordinate(point, false)
        var entries = [centerHereEntry, whatIsHereEntry, copyPositionEntry]
        if (menu.waypoints.targetTrack())
            entries.push(addWaypointEntry)
        entries.push(getAltitudeEntry)
        entries.push(permalinkEntry)
        rebuild(entries)
        var inWindow = map.mapToItem(parent, point.x, point.y)
        popup(inWindow.x, inWindow.y)
    }

    Component {
        id: centerHereEntry
        MenuItem {
            text: qsTr("Center here") + GlobalSettings.emptyString
            onTriggered: menu.mainMap.centerOn(menu.coordinate)
        }
    }
    Component {
        id: whatIsHereEntry
        MenuItem {
            text: qsTr("What is here?") + GlobalSettings.emptyString
            onTriggered: GlobalMapHandler.whatIsHere(menu.coordinate, Math.round(menu.mainMap.mapItem.zoomLevel))
        }
    }
    Component {
        id: copyPositionEntry
        MenuItem {
            text: qsTr("Copy position to clipboard") + GlobalSettings.emptyString
            onTriggered: GlobalMapHandler.copyToClipboard(menu.coordinate)
        }
    }
    Component {
        id: addWaypointEntry
        MenuItem {
            text: qsTr("Add waypoint") + GlobalSettings.emptyString
            onTriggered: menu.waypoints.addWaypointAt(menu.coordinate)
        }
    }
    Component {
        id: getAltitudeEntry
        MenuItem {
            text: qsTr("Get altitude") + GlobalSettings.emptyString
            onTriggered: GlobalMapHandler.getAltitude(menu.coordinate)
        }
    }
    Component {
        id: permalinkEntry
        MenuItem {
            text: qsTr("Open permalink") + GlobalSettings.emptyString
            onTriggered: GlobalMapHandler.openUrlExternal(
                             GlobalMapHandler.permalinkUrl(menu.coordinate, menu.mainMap.mapItem.zoomLevel))
        }
    }
}
