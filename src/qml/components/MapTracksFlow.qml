import QtQuick 2.12

// The tracks opened in the map: each gets its line, its waypoints' markers
// and, unless it is a route, its entry among the loaded tracks; the view fits
// a track into the part of the map that the controls leave free. Closing a
// track stores its unsaved changes first.
QtObject {
    id: flow

    // The map layers with their items.
    property Item mainMap: null

    // @p track, shown with @p line, wants its entry among the loaded tracks.
    signal trackShown(var track, var line)
    // @p track was opened to record into.
    signal recordingRequested(var track)

    // The route, the waypoints' markers, then the track's line and its
    // entry: the order of adding decides which map item lies on top.
    function showTrack(track, points, isRoute, fitToViewport) {
        if (isRoute)
            mainMap.showRoute(track, points)
        var model = track.qmlWaypoints
        var waypoints = []
        for (var i = 0; i < model.count; ++i)
            waypoints.push(model.get(i))
        mainMap.addWaypointMarkers(track, waypoints)
        var line = mainMap.addTrackLine(track, points, isRoute)
        if (fitToViewport)
            fitViewportToTrack(track)
        if (isRoute || track.isTransient)
            return
        trackShown(track, line)
        if (track.startRecording)
            recordingRequested(track)
    }

    // Closes @p track on the map. Unsaved changes are stored first; when
    // that fails the track stays open. Whether it was closed.
    function unloadTrack(track) {
        if (track.unsafedChanges && !GlobalMapHandler.storeChangesOf(track)) {
            GlobalMapHandler.showRefusedWrite(qsTr("The track \"%1\" stays open: its changes were not saved.")
                                              .arg(track.name) + GlobalSettings.emptyString)
            return false
        }
        var wasCurrent = track.dbRowId === GlobalSettings.currentTrackId
        GlobalSettings.removeTrackFromLoadedTracksList(track.dbRowId)
        track.unload()
        if (wasCurrent)
            GlobalSettings.currentTrackId = -1
        return true
    }

    // Closes every open track of the list except the route.
    function unloadAllTracks() {
        for (var row = 0; row < gpsTracks.count; ++row) {
            var track = gpsTracks.get(row)
            if (track.loaded && !track.isRoute)
                unloadTrack(track)
        }
    }

    function clearRoute() {
        for (var row = 0; row < gpsTracks.count; ++row) {
            var track = gpsTracks.get(row)
            if (track.isRoute)
                track.unload()
        }
        GlobalSettings.loadedRouteId = -1
    }

    function firstRoute() {
        for (var row = 0; row < gpsTracks.count; ++row) {
            if (gpsTracks.get(row).isRoute)
                return gpsTracks.get(row)
        }
        return null
    }

    // Shows @p track as large as it fits into the free part of the map, with
    // room above it for the marker of a waypoint on its top edge.
    function fitViewportToTrack(track) {
        var marker = track.qmlWaypoints.count > 0 ? GlobalSettings.waypointSize * GlobalSettings.waypointScaleFactor / 2 : 0
        mainMap.showBox(track.getTrackViewport(), marker)
    }

    readonly property Connections trackWatcher: Connections {
        target: gpsTracks
        function onTrackLoaded(track, points, isRoute, fitToViewport) {
            flow.showTrack(track, points, isRoute, fitToViewport)
        }
    }
}
