import QtQuick 2.12
import QtLocation 5.12
import QtPositioning 5.12
import eu.ombrelin 1.0
import ".."

// The two map layers with their items: the position and the direction of
// travel, the route and the drawn points, search results, opened tracks
// with their waypoints, the features of the overlay sources and the users
// that live polling reports. Files dropped on the map go to the map handler.
Item {
    id: mapRoot
    objectName: "mapRoot"

    // The map of layer 0.
    readonly property var mapItem: map
    // Whether the map takes gestures, and keys.
    property bool gesturesEnabled: true
    property bool takesKeys: true
    property bool showDrawingPoints: false

    // The map was pressed, moved over or released.
    signal touched()
    // The pop-up menu for @p point of the map.
    signal menuRequested(point point)
    // A left click chose @p coordinate, where the button went down.
    signal pointChosen(var coordinate)
    signal searchResultMenuRequested(SearchResult result, point point)
    // The pop-up menu of @p waypoint of @p track, at @p marker.
    signal waypointMenuRequested(var track, var waypoint, Item marker)
    // A message or question for the window to ask (see MessageDialog.ask()).
    signal messageRequested(var question)

    // How far the controls over the map reach in from its edges, in window pixels.
    property real coveredLeft: 0
    property real coveredTop: 0
    property real coveredRight: 0
    property real coveredBottom: 0
    // The side of the selected search result's marker, which stands on its place.
    readonly property real searchMarkerSize: 48

    // Where the left button went down on the map.
    property var pressCoordinate: QtPositioning.coordinate()
    // Whether the view has been moved to the first loaded map's position.
    property bool initialViewTaken: false

    function publishScreenSize() {
        GlobalMapHandler.screenWidth = width / GlobalSettings.mapScaleFactor
        GlobalMapHandler.screenHeight = height / GlobalSettings.mapScaleFactor
    }

    function updateScaleBar() {
        var target = MapUnitsHandler.scaleBarTargetWidth / GlobalSettings.mapScaleFactor
        var y = map.height / 2
        var from = map.toCoordinate(Qt.point(map.width / 2 - target / 2, y), false)
        var to = map.toCoordinate(Qt.point(map.width / 2 + target / 2, y), false)
        MapUnitsHandler.updateScaleBar(from.isValid && to.isValid ? from.distanceTo(to) : 0)
    }

    // Stores the view in the shown maps, to come back there.
    function saveMapPosition() {
        GlobalMapHandler.saveLastMapPositionForLoadedMap(map.center, map.zoomLevel)
    }

    // Gives the shown maps the view to come back to; the end stores it with its last writes.
    function keepMapPositionForEnd() {
        GlobalMapHandler.keepLastMapPositionForEnd(map.center, map.zoomLevel)
    }

    // Shows @p loadedMap: over @p boundingBox when it is valid, else at
    // @p coordinate and @p zoom (kept when negative). A coordinate off the
    // map's own area, a view stored where the map has nothing to draw, gives
    // way to that area.
    function showMap(loadedMap, coordinate, zoom, boundingBox) {
        var area = loadedMap ? loadedMap.boundingBox : QtPositioning.rectangle()
        if (!boundingBox.isValid && coordinate.isValid && area.isValid && !area.contains(coordinate))
            boundingBox = area
        if (boundingBox.isValid)
            fitView(boundingBox, 0)
        else
            moveView(coordinate, zoom)
    }

    // The view goes to a place the user chose, and no longer follows the
    // position: the next position would take it away again at once.

    // The view goes to @p coordinate.
    function centerOn(coordinate) {
        LocationManager.stopTracking()
        moveView(coordinate)
    }

    // The view shows @p box (see fitView).
    function showBox(box, roomAbove) {
        LocationManager.stopTracking()
        fitView(box, roomAbove)
    }

    // The view moves to a chosen search result, with room for its marker.
    function showSearchResult(result) {
        if (result.boundingBox.isValid)
            showBox(result.boundingBox, searchMarkerSize)
        else
            centerOn(result.position)
    }

    // Moves of the view. The map keeps its centre where the world still
    // fills the view, and works that limit out from the zoom in force when
    // the centre is set: at a low zoom a centre far from the equator is
    // pulled towards it. So the zoom is set first, one at which the place
    // can be the centre, and a box is fitted from the box alone, never from
    // the view the move starts from.

    // Qt counts its zoom levels in tiles of 256 units, whatever size the
    // map's own tiles have: the world is 256 units wide at zoom 0.
    readonly property real worldAtZoomZero: 256

    // Where @p latitude lies in the map's projection, from the world's top
    // edge (0) to its bottom edge (1).
    function projectedY(latitude) {
        var sine = Math.sin(Math.max(-85.0511, Math.min(85.0511, latitude)) * Math.PI / 180)
        return 0.5 - Math.log((1 + sine) / (1 - sine)) / (4 * Math.PI)
    }

    function latitudeAt(projected) {
        return Math.atan(Math.sinh(Math.PI * (1 - 2 * projected))) * 180 / Math.PI
    }

    // Half the view's height, in the map's units, with two to spare for the
    // map's rounding of its own size: how far the view reaches above and
    // below its centre.
    function halfViewHeight() {
        return map.height / 2 + 2
    }

    // The lowest zoom at which @p coordinate can be the centre: the view
    // reaches half its height above and below it without leaving the world.
    function leastZoomToCentre(coordinate) {
        var y = projectedY(coordinate.latitude)
        return Math.log(halfViewHeight() / (worldAtZoomZero * Math.min(y, 1 - y))) / Math.LN2
    }

    // The place nearest to @p coordinate that can be the centre at @p zoom:
    // the place itself, or on its meridian where the view's top or bottom
    // edge meets the world's. Where the whole world is lower than the view,
    // the equator.
    function nearestCentre(coordinate, zoom) {
        var reach = Math.min(0.5, halfViewHeight() / (worldAtZoomZero * Math.pow(2, zoom)))
        var y = Math.max(reach, Math.min(1 - reach, projectedY(coordinate.latitude)))
        return QtPositioning.coordinate(latitudeAt(y), coordinate.longitude)
    }

    // The part of the map, in its own units, that the controls over it leave
    // free, with a margin, and @p roomAbove more at the top.
    function freeArea(roomAbove) {
        var margin = 10
        var scale = GlobalSettings.mapScaleFactor
        var left = (coveredLeft + margin) / scale
        var right = (coveredRight + margin) / scale
        var top = (coveredTop + margin) / scale + roomAbove
        var bottom = (coveredBottom + margin) / scale
        return Qt.rect(left, top, Math.max(1, map.width - left - right), Math.max(1, map.height - top - bottom))
    }

    // The view goes to @p coordinate at @p zoom. Without a zoom, or with a
    // negative one, the zoom stays, raised only as far as the place needs to
    // come to the middle.
    function moveView(coordinate, zoom) {
        if (!coordinate || !coordinate.isValid)
            return
        if (zoom === undefined || zoom < 0)
            zoom = Math.max(map.zoomLevel, leastZoomToCentre(coordinate))
        setView(coordinate, zoom)
    }

    // The view follows the position to @p coordinate at the zoom in force:
    // following never zooms by itself. A position too near a pole to be the
    // centre at that zoom gets the view as near as the zoom lets it come.
    function followView(coordinate) {
        if (!coordinate || !coordinate.isValid)
            return
        var zoom = map.zoomLevel
        setView(nearestCentre(coordinate, zoom), zoom)
    }

    // Shows @p box as large as it fits into the part of the map the controls
    // leave free, with @p roomAbove more above it for a marker standing on
    // its top edge; a box without extent is a place to centre on. A box by
    // the world's edge may leave the centre pulled in; the box still shows.
    function fitView(box, roomAbove) {
        if (!box || !box.isValid)
            return
        var top = projectedY(box.topLeft.latitude)
        var bottom = projectedY(box.bottomRight.latitude)
        var width = box.width / 360
        if (width <= 0 && bottom <= top) {
            moveView(box.center)
            return
        }
        var area = freeArea(roomAbove)
        var scale = Math.min(area.width / (width * worldAtZoomZero), area.height / ((bottom - top) * worldAtZoomZero))
        var zoom = Math.max(map.minimumZoomLevel, Math.min(map.maximumZoomLevel, Math.log(scale) / Math.LN2))
        // The box's middle goes to the middle of the free part.
        var side = worldAtZoomZero * Math.pow(2, zoom)
        var x = (box.topLeft.longitude + 180) / 360 + width / 2 + (map.width / 2 - (area.x + area.width / 2)) / side
        var y = (top + bottom) / 2 + (map.height / 2 - (area.y + area.height / 2)) / side
        setView(QtPositioning.coordinate(latitudeAt(y), (x - Math.floor(x)) * 360 - 180), zoom)
    }

    // The one place that moves the map: the zoom first (the map keeps it
    // within its limits), then the centre.
    function setView(coordinate, zoom) {
        map.zoomLevel = zoom
        map.center = coordinate
    }

    // A line on the map for an opened track.
    function addTrackLine(track, points, isRoute) {
        var line = trackLineComponent.createObject(map, {track: track, map: map, isRoute: isRoute, path: points})
        map.addMapItem(line)
        return line
    }

    // The one route on the map.
    function showRoute(track, points) {
        routeLine.show(track, points)
    }

    // Markers for those of @p waypoints (an array) of @p track that have a
    // position and no marker yet. The map's items are read once: every read of
    // map.mapItems copies the whole list, and a look through it for every
    // waypoint made a track of thousands of waypoints take minutes to show.
    // Only this track's markers can stand for one of the waypoints already; a
    // track opened anew brings new waypoints and its old markers are gone.
    function addWaypointMarkers(track, waypoints) {
        var marked = []
        var items = map.mapItems
        for (var i = 0; i < items.length; ++i) {
            if (items[i].waypoint && items[i].track === track)
                marked.push(items[i].waypoint)
        }
        for (var j = 0; j < waypoints.length; ++j) {
            var waypoint = waypoints[j]
            if (!waypoint.loaded || waypoint.latitude < -90 || waypoint.latitude > 90
                    || (marked.length > 0 && marked.indexOf(waypoint) >= 0))
                continue
            map.addMapItem(waypointMarker.createObject(map, {track: track, waypoint: waypoint}))
        }
    }

    // Overlays: the loaded overlay sources get the view at most every 500 ms
    // while it changes, and their features become map items of layer 0.
    function requestOverlayUpdate() {
        overlayUpdateTimer.start()
    }

    // The visible region as a box; from the corners while the map reports no region.
    function overlayView() {
        var region = GlobalMapHandler.viewBox(map.visibleRegion)
        if (region.isValid)
            return region
        return QtPositioning.rectangle(map.toCoordinate(Qt.point(0, 0), false),
                                       map.toCoordinate(Qt.point(map.width, map.height), false))
    }

    onWidthChanged: publishScreenSize()
    onHeightChanged: publishScreenSize()
    Component.onCompleted: publishScreenSize()
    // The settings page changes the scale while the map shows.
    Connections {
        target: GlobalSettings
        function onMapScaleFactorChanged() {
            mapRoot.publishScreenSize()
            mapRoot.updateScaleBar()
        }
    }

    // The map layers live here, in logical units scaled to the window.
    Item {
        id: mapContainer
        width: GlobalMapHandler.screenWidth
        height: GlobalMapHandler.screenHeight
        scale: GlobalSettings.mapScaleFactor
        transformOrigin: Item.TopLeft

        // Layer 0: the main map.
        Map {
            id: map
            objectName: "mapNormal"
            anchors.fill: parent
            plugin: Plugin { name: "genericonlinemap" }
            copyrightsVisible: false
            color: GlobalAppStyle.backgroundColor
            gesture.enabled: mapRoot.gesturesEnabled
            focus: mapRoot.takesKeys

            onMapReadyChanged: mapRoot.updateScaleBar()
            onCenterChanged: mapRoot.updateScaleBar()
            onZoomLevelChanged: mapRoot.updateScaleBar()
            onWidthChanged: mapRoot.updateScaleBar()
            onHeightChanged: mapRoot.updateScaleBar()

            // Presses, moves and releases wake the faded controls; the
            // right button, or a press held in place, opens the pop-up menu.
            MouseArea {
                objectName: "mapMouseArea"
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onPressed: {
                    mapRoot.touched()
                    mapRoot.pressCoordinate = map.toCoordinate(Qt.point(mouse.x, mouse.y), false)
                    if (mouse.button === Qt.RightButton)
                        mapRoot.menuRequested(Qt.point(mouse.x, mouse.y))
                }
                onPressAndHold: mapRoot.menuRequested(Qt.point(mouse.x, mouse.y))
                onPositionChanged: mapRoot.touched()
                onReleased: {
                    mapRoot.touched()
                    if (mouse.button === Qt.LeftButton)
                        mapRoot.pointChosen(mapRoot.pressCoordinate)
                }
            }

            // The last position, as large as it is uncertain (at least 10 m).
            MapCircle {
                id: positionCircle
                objectName: "positionCircle"
                visible: center.isValid
                center: QtPositioning.coordinate()
                radius: 10
                color: "#402080ff"
                border.color: "#2080ff"
                border.width: 2
            }
            // While recording, the direction of travel at the last position.
            MapQuickItem {
                objectName: "directionMarker"
                visible: LocationManager.isRecording && GlobalSettings.showDirectionMarkerIcon
                         && LocationManager.lastPosition.isValid
                coordinate: LocationManager.lastPosition
                anchorPoint.x: directionImage.width / 2
                anchorPoint.y: directionImage.height / 2
                // The map item turns its source item about the item's top left
                // corner: the picture turns inside it, about its own middle,
                // which the anchor puts on the position.
                sourceItem: Item {
                    width: directionImage.width
                    height: directionImage.height
                    Image {
                        id: directionImage
                        source: GlobalSettings.convertIconPathToFullPath(GlobalSettings.directionMarkerIcon)
                        width: GlobalSettings.directionMarkerIconSize
                        height: GlobalSettings.directionMarkerIconSize
                        fillMode: Image.PreserveAspectFit
                        rotation: LocationManager.heading
                    }
                }
            }

            // The line of the route: its anchor points while they are drawn, or the route.
            RouteLine {
                id: routeLine
                objectName: "routeLine"
            }

            // The anchor points being set.
            MapItemView {
                model: drawingTrackPoints
                delegate: MapQuickItem {
                    objectName: "drawingPointMarker"
                    visible: mapRoot.showDrawingPoints
                    coordinate: model.coordinate
                    anchorPoint.x: 6
                    anchorPoint.y: 6
                    sourceItem: Rectangle {
                        width: 12
                        height: 12
                        radius: 6
                        color: "white"
                        border.width: 3
                        border.color: routeLine.line.color
                    }
                }
            }

            // One marker per result of the last search.
            MapItemView {
                model: addressSearchResults
                delegate: SearchResultMarker {
                    objectName: "searchResultMarker"
                    searchResult: model.qtObject
                    selected: index === GlobalMapHandler.selectedSearchResultIndex
                    selectedSize: mapRoot.searchMarkerSize
                    onClicked: mapRoot.searchResultMenuRequested(result, point)
                }
            }
        }

        // Layer 1: drawn over the main map, half transparent, moved with it.
        // Made once the main map is ready, so that its engine announces
        // itself second: QML completes sibling items in no fixed order.
        Loader {
            anchors.fill: parent
            active: map.mapReady
            visible: GlobalSettings.lastOverlayMapId > -1
            sourceComponent: Map {
                id: overlayMap
                objectName: "mapOverlay"
                plugin: Plugin { name: "genericonlinemap" }
                copyrightsVisible: false
                color: "transparent"
                opacity: 0.5
                enabled: false
                gesture.enabled: false
                center: map.center
                zoomLevel: map.zoomLevel
                bearing: map.bearing
                tilt: map.tilt
            }
        }
    }

    DropArea {
        objectName: "mapDropArea"
        anchors.fill: parent
        onEntered: {
            if (GlobalMapHandler.setDropUrls(drag.urls))
                drag.accept(Qt.CopyAction)
            else
                drag.accepted = false
        }
        onDropped: GlobalMapHandler.processDroppedUrls()
    }

    Component {
        id: trackLineComponent
        TrackLine {}
    }

    // A waypoint on the map with its category's icon, or with the picture of its
    // photo when the settings ask for that; it goes when the waypoint is unloaded.
    Component {
        id: waypointMarker
        MapQuickItem {
            id: marker
            objectName: "waypointMarker"
            property var track
            property var waypoint
            property int iconRevision: 0
            readonly property string iconPath: {
                iconRevision
                if (GlobalSettings.showPhotoForPhotoWaypoints && waypoint.attachment2 !== "")
                    return GlobalSettings.convertIconPathToFullPath(waypoint.attachment2)
                var icon = GlobalMapHandler.getWaypointCategoryForId(waypoint.wp_cat_id).defaultIcon
                return GlobalSettings.convertIconPathToFullPath(icon !== "" ? icon : GlobalSettings.defaultWaypointIcon)
            }
            visible: waypoint.visible
            coordinate: QtPositioning.coordinate(waypoint.latitude, waypoint.longitude)
            anchorPoint.x: sourceItem.width / 2
            anchorPoint.y: sourceItem.height
            sourceItem: Image {
                source: marker.iconPath
                width: GlobalSettings.waypointSize * GlobalSettings.waypointScaleFactor / 2
                height: width
                fillMode: Image.PreserveAspectFit
                MouseArea {
                    anchors.fill: parent
                    onClicked: mapRoot.waypointMenuRequested(marker.track, marker.waypoint, parent)
                }
            }
            Connections {
                target: marker.waypoint
                function onLoadedChanged(loaded) {
                    if (!loaded) {
                        map.removeMapItem(marker)
                        marker.destroy()
                    }
                }
            }
            Connections {
                target: GlobalMapHandler
                function onRequestWaypointIconsReevaluation() {
                    marker.iconRevision++
                }
            }
        }
    }

    // Live tracking: the map elements of the users the polling services report.
    Component {
        id: livePollingTrackComponent
        LivePollingTrack {}
    }

    Timer {
        id: overlayUpdateTimer
        interval: 500
        onTriggered: {
            if (map.mapReady)
                GlobalMapHandler.updateMapOverlays(mapRoot.overlayView(), Math.floor(map.zoomLevel))
        }
    }
    Connections {
        target: map
        function onCenterChanged() { mapRoot.requestOverlayUpdate() }
        function onZoomLevelChanged() { mapRoot.requestOverlayUpdate() }
        function onWidthChanged() { mapRoot.requestOverlayUpdate() }
        function onHeightChanged() { mapRoot.requestOverlayUpdate() }
        function onMapReadyChanged() { mapRoot.requestOverlayUpdate() }
    }
    OverlayFeatureItems {
        id: overlayFeatureItems
        map: map
        onDetailsRequested: {
            var website = feature.hasWebsite()
            mapRoot.messageRequested({
                "title": qsTr("Details") + GlobalSettings.emptyString,
                "text": feature.name + "\n" + feature.description,
                "acceptText": website ? qsTr("Website") + GlobalSettings.emptyString : "",
                "rejectText": website ? qsTr("Ok") + GlobalSettings.emptyString : "",
                "target": website ? GlobalMapHandler : null, "method": "openUrlExternal", "args": [feature.url]
            })
        }
    }

    Connections {
        target: GlobalMapHandler
        function onNewOverlayObjectReady(overlay) {
            overlayFeatureItems.create(overlay)
        }
        function onAddNewLivePollingUser(user) {
            livePollingTrackComponent.createObject(map, {map: map, user: user})
        }
        function onWaypointAdded(track, waypoint) {
            mapRoot.addWaypointMarkers(track, [waypoint])
        }
        // The view starts where the first loaded map was last seen.
        function onMapLoaded(loadedMap, coordinate, zoom, boundingBox) {
            if (mapRoot.initialViewTaken || !coordinate.isValid)
                return
            mapRoot.initialViewTaken = true
            mapRoot.showMap(loadedMap, coordinate, zoom, boundingBox)
        }
    }

    // The position: its circle, and the view while tracking.
    Connections {
        target: LocationManager
        function onLocationUpdated(coordinate, accuracy) {
            positionCircle.center = coordinate
            positionCircle.radius = Math.max(accuracy, 10)
            if (LocationManager.isTracking)
                mapRoot.followView(coordinate)
        }
    }
}
