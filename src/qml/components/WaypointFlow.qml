import QtQuick 2.12

// Waypoints: a new one at a place for the current track, through its
// metadata page when the settings ask for it, and the waypoint manager of a track.
QtObject {
    signal pageRequested(string url, var properties, string initialPage, bool closeAfterEdit)

    // The track that new waypoints go to: the current track, whether it is
    // open in the map or not; null while there is none.
    function targetTrack() {
        return GlobalSettings.currentTrackId > 0 ? gpsTracks.getTrackForId(GlobalSettings.currentTrackId) : null
    }

    // A new waypoint (or @p waypoint) at @p coordinate for the current track,
    // stored in the database; shown on the map while the track is open. One
    // the database refuses is not lost: its editor opens, to save it again.
    function addWaypointAt(coordinate, waypoint) {
        var track = targetTrack()
        if (!track || !coordinate.isValid)
            return
        var newWaypoint = waypoint || GlobalMapHandler.createNewEmptyWaypoint()
        newWaypoint.latitude = coordinate.latitude
        newWaypoint.longitude = coordinate.longitude
        newWaypoint.track_id = track.dbRowId
        if (GlobalSettings.showWaypointDialogOnAdd || !GlobalMapHandler.addWaypointPoint(newWaypoint, track))
            openWaypointManager(track, newWaypoint)
    }

    // The waypoint manager of @p track; on the metadata page of @p waypoint
    // when one is given, closing again after save or cancel.
    function openWaypointManager(track, waypoint) {
        pageRequested("qrc:/qml/pages/WaypointManagerPage.qml", {track: track, editedWaypoint: waypoint || null},
                      waypoint ? "waypointMetadata" : "", !!waypoint)
    }
}
