import QtQuick 2.12
import QtQuick.Controls 2.12
import QtPositioning 5.12

// The pop-up menu of a waypoint marker.
PopupMenu {
    id: menu
    objectName: "waypointPopupMenu"

    property var track: null
    property var waypoint: null
    property Item mainMap: null
    property QtObject waypoints: null

    // Opens at the middle of @p item, the marker of @p waypoint of @p track.
    function openFor(track, waypoint, item) {
        menu.track = track
        menu.waypoint = waypoint
        var inWindow = item.mapToItem(parent, item.width / 2, item.height / 2)
        popup(inWindow.x, inWindow.y)
    }

    MenuItem {
        text: qsTr("Waypoint details") + GlobalSettings.emptyString
        onTriggered: menu.waypoints.openWaypointManager(menu.track, menu.waypoint)
    }
    MenuItem {
        text: qsTr("Website") + GlobalSettings.emptyString
        enabled: menu.waypoint !== null && menu.waypoint.url !== ""
        height: enabled ? implicitHeight : 0
        onTriggered: GlobalMapHandler.openUrlExternal(menu.waypoint.url)
    }
    MenuItem {
        text: qsTr("Center map") + GlobalSettings.emptyString
        onTriggered: menu.mainMap.centerOn(QtPositioning.coordinate(menu.waypoint.latitude, menu.waypoint.longitude))
    }
    MenuItem {
        text: qsTr("Delete waypoint") + GlobalSettings.emptyString
        onTriggered: GlobalMapHandler.deleteWaypoints(menu.waypoint, menu.track)
    }
}
