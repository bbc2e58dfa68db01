import QtQuick 2.12
import QtQuick.Controls 2.12

// The pop-up menu of a loaded track, opened by its entry in the right menu:
// while a track is drawn or recorded it offers less.
PopupMenu {
    id: menu
    objectName: "trackPopupMenu"

    property var track: null
    property Item mainMap: null
    property QtObject mapTracks: null
    property QtObject trackDrawing: null
    property QtObject waypoints: null

    signal pageRequested(string url, var properties)

    function openFor(track) {
        var current = track.dbRowId === GlobalSettings.currentTrackId
        var busy = trackDrawing.trackDrawingEnabled || LocationManager.isRecording
        var entries = []
        if (!current && !busy)
            entries.push(setCurrentTrackEntry)
        if (!busy || !current)
            entries.push(unloadTrackEntry)
        entries.push(gotoTrackStartEntry, gotoTrackEndEntry, fitTrackEntry, trackWaypointsEntry)
        if (!busy)
            entries.push(editTrackPointsEntry)
        entries.push(trackChartEntry, trackStatisticsEntry)
        if (!busy)
            entries.push(unloadAllTracksEntry)
        menu.track = track
        rebuild(entries)
        popup()
    }

    Component {
        id: setCurrentTrackEntry
        MenuItem {
            text: qsTr("Set as current track") + GlobalSettings.emptyString
            onTriggered: gpsTracks.setTrackAsCurrentTrack(menu.track)
        }
    }
    Component {
        id: unloadTrackEntry
        MenuItem {
            text: qsTr("Unload track") + GlobalSettings.emptyString
            onTriggered: menu.mapTracks.unloadTrack(menu.track)
        }
    }
    Component {
        id: gotoTrackStartEntry
        MenuItem {
            text: qsTr("Goto track start") + GlobalSettings.emptyString
            onTriggered: menu.mainMap.centerOn(menu.track.getTrackStart())
        }
    }
    Component {
        id: gotoTrackEndEntry
        MenuItem {
            text: qsTr("Goto track end") + GlobalSettings.emptyString
            onTriggered: menu.mainMap.centerOn(menu.track.getTrackEnd())
        }
    }
    Component {
        id: fitTrackEntry
        MenuItem {
            text: qsTr("Fit to viewport") + GlobalSettings.emptyString
            onTriggered: menu.mapTracks.fitViewportToTrack(menu.track)
        }
    }
    Component {
        id: editTrackPointsEntry
        MenuItem {
            text: qsTr("Edit track points") + GlobalSettings.emptyString
            onTriggered: {
                gpsTracks.setTrackAsCurrentTrack(menu.track)
                menu.trackDrawing.start(menu.track)
            }
        }
    }
    Component {
        id: trackWaypointsEntry
        MenuItem {
            text: qsTr("Waypoints") + GlobalSettings.emptyString
            onTriggered: menu.waypoints.openWaypointManager(menu.track)
        }
    }
    Component {
        id: trackChartEntry
        MenuItem {
            text: qsTr("Chart") + GlobalSettings.emptyString
            onTriggered: menu.pageRequested("qrc:/qml/pages/TrackChartPage.qml",
                                            {chartObject: GlobalMapHandler.createTrackChartObject(menu.track)})
        }
    }
    Component {
        id: trackStatisticsEntry
        MenuItem {
            text: qsTr("Statistics") + GlobalSettings.emptyString
            onTriggered: menu.pageRequested("qrc:/qml/pages/TrackStatisticsPage.qml",
                                            {statsObject: GlobalMapHandler.createTrackStats(menu.track)})
        }
    }
    Component {
        id: unloadAllTracksEntry
        MenuItem {
            text: qsTr("Unload all tracks") + GlobalSettings.emptyString
            onTriggered: menu.mapTracks.unloadAllTracks()
        }
    }
}
