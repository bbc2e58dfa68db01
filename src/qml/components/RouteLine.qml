import QtQuick 2.12
import QtLocation 5.12
import eu.ombrelin 1.0

// The line of the one route on the map: the anchor points of a route being
// drawn, or a calculated or stored route. It follows the edits of its track
// point by point and goes away when the track is unloaded or destroyed.
MapPolyline {
    id: polyline

    // Guarded: a destroyed track turns null, and the line hides.
    property GpsTrack track: null

    // Shows @p route along @p points, the path handed over with its loading.
    function show(route, points) {
        track = route
        path = points
    }

    visible: track !== null && track.loaded
    line.width: GlobalSettings.defaultTrackLineWidth
    line.color: Qt.rgba(((GlobalSettings.defaultRouteColor >> 16) & 0xFF) / 255,
                        ((GlobalSettings.defaultRouteColor >> 8) & 0xFF) / 255,
                        (GlobalSettings.defaultRouteColor & 0xFF) / 255,
                        ((GlobalSettings.defaultRouteColor >> 24) & 0xFF) / 255)

    Connections {
        target: polyline.track
        function onTrackPointAdded(position, index) {
            polyline.insertCoordinate(index, position)
        }
        function onTrackPointRemoved(position, index) {
            polyline.removeCoordinate(index)
        }
        function onTrackPointUpdated(position, index) {
            if (index >= 0 && index < polyline.pathLength())
                polyline.replaceCoordinate(index, position)
        }
        function onLoadedChanged(loaded) {
            if (!loaded)
                polyline.path = []
        }
    }
    onTrackChanged: {
        if (track === null)
            path = []
    }
}
