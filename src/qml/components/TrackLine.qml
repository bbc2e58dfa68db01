import QtQuick 2.12
import QtLocation 5.12
import QtPositioning 5.12

// The line of one opened track on the map, one path coordinate per track
// point over all segments. While the track is drawn it follows the track's
// three point signals, and a marker shows the selected point; dragging the
// marker moves that point. The line and its marker leave the map and destroy
// themselves when the track is unloaded.
MapPolyline {
    id: trackLine
    objectName: "trackLine"

    property var track: null
    property var map: null
    property bool isRoute: false
    readonly property bool isCurrent: track !== null && track.dbRowId === GlobalSettings.currentTrackId
    property var marker: null

    function defaultColor() {
        if (isRoute)
            return GlobalSettings.defaultRouteColor
        return isCurrent ? GlobalSettings.defaultSelectedTrackColor : GlobalSettings.defaultTrackColor
    }

    function remove() {
        if (marker) {
            map.removeMapItem(marker)
            marker.destroy()
            marker = null
        }
        map.removeMapItem(trackLine)
        trackLine.destroy()
    }

    // The line outlives its marker for a moment once the track is unloaded
    // (its destruction is deferred), and the track's signals may still come.
    function moveMarker(position) {
        if (!marker)
            return
        marker.coordinate = position
        marker.visible = position.isValid
    }

    line.width: track && track.line_width >= 1 ? track.line_width : GlobalSettings.defaultTrackLineWidth
    line.color: GlobalMapHandler.getColorFromInt(track && track.color >= 0 ? track.color : defaultColor())
    opacity: track ? track.opacity : 1

    Component.onCompleted: {
        marker = markerComponent.createObject(map)
        map.addMapItem(marker)
    }

    Connections {
        target: trackLine.track
        function onLoadedChanged(loaded) {
            if (!loaded)
                trackLine.remove()
        }
        function onTrackPointAdded(position, index) {
            trackLine.moveMarker(position)
            if (!position.isValid)
                return
            if (index < 0)
                trackLine.addCoordinate(position)
            else
                trackLine.insertCoordinate(index, position)
        }
        function onTrackPointRemoved(newposition, index) {
            trackLine.removeCoordinate(index)
            trackLine.moveMarker(newposition)
        }
        function onTrackPointUpdated(position, index) {
            trackLine.moveMarker(position)
            if (position.isValid)
                trackLine.replaceCoordinate(index, position)
        }
        // A track no longer drawn has no selected point to ring.
        function onSelectedTrackPointIndexChanged(index) {
            if (index < 0 && trackLine.marker)
                trackLine.marker.visible = false
        }
        function onTrackSetPath(points) {
            trackLine.path = points
        }
    }

    Component {
        id: markerComponent

        MapQuickItem {
            objectName: "drawingMarker"
            visible: false
            z: trackLine.z + 1
            anchorPoint.x: sourceItem.width / 2
            anchorPoint.y: sourceItem.height / 2
            sourceItem: Rectangle {
                width: 24
                height: 24
                radius: 12
                color: "transparent"
                border.width: 4
                border.color: GlobalMapHandler.getColorFromInt(GlobalSettings.defaultSelectedTrackColor)
            }

            MouseArea {
                property bool moved: false
                anchors.fill: parent
                drag.target: parent
                onPressed: moved = false
                onPositionChanged: moved = true
                onReleased: {
                    if (moved)
                        GlobalMapHandler.updateDrawingTrackPoint(parent.coordinate, trackLine.track)
                }
            }
        }
    }
}
