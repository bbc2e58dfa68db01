import QtQuick 2.12

// The tracks opened in the map: each gets its line, its waypoints' markers
// and, unless it is a route, its entry among the loaded tracks; the view fits
// a track into the part of the map that the controls leave free. Closing a
// track stores its unsaved changes first.
QtObject {
    id: flow

    // The map layers with their items.
    property Item mainMap: null
    // How far the controls over the map reach in from its edges, in window pixels.
    property real coveredLeft: 0
    property real coveredTop: 0
    property real coveredRight: 0
    property real coveredBottom: 0

    // @p track, shown with @p line, wants its entry among the loaded tracks.
    signal trackShown(var track, var line)
    // @p track was opened to record into.
    signal recordingRequested(var track)
    signal messageRequested(string title, string text)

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
        if (track.unsafedChanges && !DatabaseManager.fullAddTrack(track)) {
            messageRequested(GlobalLanguageHandler.errorTitle,
                             qsTr("Error while storing the track '%1'. It stays open.").arg(track.name)
                             + GlobalSettings.emptyString)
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

    // The part of the map, in the map's own units, that the controls over it
    // leave free, with a margin.
    function freeMapArea() {
        var map = mainMap.mapItem
        var margin = 10
        var scale = GlobalSettings.mapScaleFactor
        var left = (coveredLeft + margin) / scale
        var right = (coveredRight + margin) / scale
        var top = (coveredTop + margin) / scale
        var bottom = (coveredBottom + margin) / scale
        return Qt.rect(left, top, Math.max(1, map.width - left - right), Math.max(1, map.height - top - bottom))
    }

    // Shows @p track as large as it fits into the free part of the map, with
    // room above it for the marker of a waypoint on its top edge.
    function fitViewportToTrack(track) {
        var box = track.getTrackViewport()
        if (!box.isValid)
            return
        var map = mainMap.mapItem
        var free = freeMapArea()
        if (track.qmlWaypoints.count > 0) {
            var marker = GlobalSettings.waypointSize * GlobalSettings.waypointScaleFactor / 2
            free = Qt.rect(free.x, free.y + marker, free.width, Math.max(1, free.height - marker))
        }
        map.center = box.center
        var topLeft = map.fromCoordinate(box.topLeft, false)
        var bottomRight = map.fromCoordinate(box.bottomRight, false)
        if (isNaN(topLeft.x) || isNaN(bottomRight.x)) {
            // A map without its size yet measures nothing.
            map.fitViewportToGeoShape(box, 60)
            return
        }
        var ratio = Math.min(free.width / Math.max(1, bottomRight.x - topLeft.x),
                             free.height / Math.max(1, bottomRight.y - topLeft.y))
        map.zoomLevel = Math.max(map.minimumZoomLevel,
                                 Math.min(map.maximumZoomLevel, map.zoomLevel + Math.log(ratio) / Math.LN2))
        // The box's middle (in the map's projection) goes to the free part's middle.
        topLeft = map.fromCoordinate(box.topLeft, false)
        bottomRight = map.fromCoordinate(box.bottomRight, false)
        map.center = map.toCoordinate(Qt.point(map.width / 2 + (topLeft.x + bottomRight.x) / 2 - (free.x + free.width / 2),
                                               map.height / 2 + (topLeft.y + bottomRight.y) / 2 - (free.y + free.height / 2)),
                                      false)
    }

    readonly property Connections trackWatcher: Connections {
        target: gpsTracks
        function onTrackLoaded(track, points, isRoute, fitToViewport) {
            flow.showTrack(track, points, isRoute, fitToViewport)
        }
    }
}
