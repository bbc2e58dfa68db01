import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0

// The pop-up menu of a search-result marker; not while the progress overlay shows.
PopupMenu {
    id: menu
    objectName: "searchResultMenu"

    property SearchResult searchResult: null
    property Item mainMap: null
    property QtObject waypoints: null

    signal messageRequested(string title, string text)

    // Opens for @p result at @p point of the window.
    function openFor(result, point) {
        if (GlobalMapHandler.showProgressIndicator)
            return
        searchResult = result
        var entries = [searchDetailsEntry, searchCenterEntry]
        if (menu.waypoints.targetTrack())
            entries.push(searchWaypointEntry)
        rebuild(entries)
        popup(point.x, point.y)
    }

    Component {
        id: searchDetailsEntry
        MenuItem {
            text: qsTr("Details") + GlobalSettings.emptyString
            onTriggered: menu.messageRequested(qsTr("Details") + GlobalSettings.emptyString, menu.searchResult.name)
        }
    }
    Component {
        id: searchCenterEntry
        MenuItem {
            text: qsTr("Center map") + GlobalSettings.emptyString
            onTriggered: menu.mainMap.centerOn(menu.searchResult.position)
        }
    }
    Component {
        id: searchWaypointEntry
        MenuItem {
            text: qsTr("Add as waypoint to current track") + GlobalSettings.emptyString
            onTriggered: {
                var waypoint = GlobalMapHandler.createNewEmptyWaypoint()
                waypoint.name = menu.searchResult.name
                menu.waypoints.addWaypointAt(menu.searchResult.position, waypoint)
            }
        }
    }
}
