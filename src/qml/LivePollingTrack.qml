import QtQuick 2.12
import QtLocation 5.12
import QtPositioning 5.12
import eu.ombrelin 1.0

// One polled user on `map`: the line through the positions received (while
// the user's drawTrack is on) and the marker at the latest. Both leave the
// map, and this item destroys itself, when the user is unloaded or gone.
Item {
    id: track

    property var map: null
    property LivePollingServiceUser user: null
    property bool removed: false

    function remove() {
        if (removed)
            return
        removed = true
        if (map) {
            map.removeMapItem(line)
            map.removeMapItem(marker)
        }
        track.destroy()
    }

    // The map's container scales its items with the interface, so the width is in logical units.
    MapPolyline {
        id: line
        objectName: "livePollingLine"
        visible: track.user !== null && track.user.drawTrack
        line.color: track.user ? track.user.color : "transparent"
        line.width: GlobalSettings.defaultTrackLineWidth
    }

    LivePollingMarker {
        id: marker
        user: track.user
        map: track.map
    }

    Connections {
        target: track.user
        function onTrackPointAdded(position) {
            marker.coordinate = position
            if (position.isValid)
                line.addCoordinate(position)
        }
        function onTrackSetPath(points) {
            line.path = points
        }
        function onLoadedChanged(loaded) {
            if (!loaded)
                track.remove()
        }
    }

    // The user went without being unloaded first.
    onUserChanged: if (user === null && map !== null) remove()

    Component.onCompleted: {
        map.addMapItem(line)
        map.addMapItem(marker)
    }
}
