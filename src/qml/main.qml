import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Controls 2.12
import QtLocation 5.12
import QtPositioning 5.12
import QtSensors 5.12
import eu.ombrelin 1.0
import "components"
import "fontawesome/Glyphs.js" as Glyphs

// The main window: the two map layers ("mapRoot") with the controls drawn
// over them, the two side menus, the map's pop-up menu, the page stack for
// the manager and settings pages, the progress overlay and the dialogs.
Window {
    id: mainWindow

    // Open side menu: -1 none, 0 left, 1 right.
    property int currentMenu: -1
    // Handed to the next opened page, then cleared.
    property string initialPushPage: ""
    property bool requestCloseOnSaveOrCancel: false
    // Track drawing edits drawingTrack; route drawing sets the anchor points of a route.
    property bool trackDrawingEnabled: false
    property bool routeDrawingEnabled: false
    property var drawingTrack: null
    // Where the left button went down on the map: a drawn point goes there.
    property var drawingPressCoordinate: QtPositioning.coordinate()
    // Whether the view has been moved to the first loaded map's position.
    property bool initialViewTaken: false
    // Back presses counted while the exit window runs.
    property int backPressCount: 0
    // Opacity of the controls that fade out when the map is left alone.
    property real controlsOpacity: 1
    readonly property bool pageShown: pageStack.depth > 1
    readonly property bool toolbarShown: GlobalSettings.topToolbarVisible && controlsOpacity > 0
    readonly property real menuWidth: Math.max(0.4 * Math.min(width, height), Math.min(300, Math.max(width, height) / 2))
    // The map of layer 0, for the pages that move the view.
    readonly property var mapItem: map
    // The shared singleton is made on first use; used here, it is made with
    // the window, before the map layers read their tile size, and fits the
    // map rendering to the screen on the first start.
    readonly property QtObject sharedState: QmlSharedSingleton
    readonly property bool overlayShown: GlobalSettings.lastOverlayMapId > 0 && GlobalMapHandler.mapOverlay !== null
    // Measuring the distance from the last position to the map centre; the
    // last measured distance in metres, -1 before the first.
    property bool measuring: false
    property real measuredDistance: -1

    title: "Ombrelin"
    color: GlobalAppStyle.backgroundColor
    visible: false

    // The progress overlay with @p text; a click cancels when @p cancelable.
    function showProgress(text, cancelable) {
        GlobalMapHandler.progressIndicatorText = text || ""
        GlobalMapHandler.progressIndicatorCancelable = cancelable || false
        GlobalMapHandler.showProgressIndicator = true
    }

    // Opens the page at @p url on the page stack, under the progress overlay
    // unless @p withoutProgress.
    function openPage(url, withoutProgress) {
        return openPageWithProperties(url, withoutProgress, {})
    }

    // As openPage(), the page made with the initial values @p properties.
    function openPageWithProperties(url, withoutProgress, properties) {
        currentMenu = -1
        if (!withoutProgress)
            showProgress("")
        var page = pageShown ? pageStack.replace(url, properties) : pageStack.push(url, properties)
        if (!page)
            GlobalMapHandler.showProgressIndicator = false
        return page
    }

    function setMeasuring(on) {
        measuring = on
        measuredDistance = -1
        measureDistance()
    }

    function measureDistance() {
        var from = LocationManager.lastPosition
        if (measuring && from.isValid)
            measuredDistance = from.distanceTo(map.center)
    }

    // Stores the view in the shown maps, to come back there.
    function saveMapPosition() {
        GlobalMapHandler.saveLastMapPositionForLoadedMap(map.center, map.zoomLevel)
    }

    // Opens the message dialog; @p handler.acceptedHandlerFnc() runs when it is accepted.
    function showMessage(title, text, acceptText, rejectText, handler) {
        messageDialog.open(title, text, acceptText, rejectText, handler)
    }

    // The record button was pressed while nothing records.
    function startRecordingFlow() {
        if (gpsTracks.currentTrack)
            recordingOptionsDialog.open()
        else
            recordIntoTrack(gpsTracks.createNewEmptyTrack(-2))
    }

    // A new track may first get its name and look on its page: saved there, it
    // is shown in the map and records from then on (see showTrack()).
    function recordIntoTrack(track) {
        if (GlobalSettings.showMetadataPageOnCreateNewTrack && track.dbRowId < 1) {
            track.startRecording = true
            initialPushPage = "trackMetadata"
            requestCloseOnSaveOrCancel = true
            openPageWithProperties("qrc:/qml/TrackManagerPage.qml", false, {editedTrack: track})
            return
        }
        track.startRecording = false
        GlobalMapHandler.startRecording(track)
    }

    // The Back and Escape keys: true when the interface consumed the key.
    function invokableHandleBackButtonPress() {
        if (GlobalMapHandler.showProgressIndicator) {
            GlobalMapHandler.requestToCancelCurrentOperation()
            return true
        }
        if (coordinateDialog.visible) {
            coordinateDialog.reject()
            return true
        }
        if (recordingOptionsDialog.visible) {
            recordingOptionsDialog.reject()
            return true
        }
        if (messageDialog.visible) {
            messageDialog.reject()
            return true
        }
        if (pageShown && pageStack.currentItem.handleBackKey && pageStack.currentItem.handleBackKey())
            return true
        if (currentMenu !== -1) {
            currentMenu = -1
            return true
        }
        if (mapPopupMenu.visible) {
            mapPopupMenu.close()
            return true
        }
        if (searchResultMenu.visible) {
            searchResultMenu.close()
            return true
        }
        if (pageShown) {
            pageStack.pop()
            return true
        }
        if (exitWindow.running || backPressCount > 0) {
            exitWindow.stop()
            return false
        }
        if (!LocationManager.isRecording) {
            backPressCount++
            exitWindow.start()
        }
        return true
    }

    // Whether the rectangle lies at least partly on one of the screens, with
    // enough of it there to take hold of the window.
    function onSomeScreen(x, y, width, height) {
        var grip = 50
        var screens = Qt.application.screens
        for (var i = 0; i < screens.length; ++i) {
            var screen = screens[i]
            var left = Math.max(x, screen.virtualX)
            var top = Math.max(y, screen.virtualY)
            var right = Math.min(x + width, screen.virtualX + screen.width)
            var bottom = Math.min(y + height, screen.virtualY + screen.height)
            if (right - left >= grip && bottom - top >= grip)
                return true
        }
        return false
    }

    function restoreGeometry() {
        var size = GlobalSettings.mainWindowSize
        var sized = size.width > 0 && size.height > 0
        width = sized ? size.width : 800
        height = sized ? size.height : 600
        // The place is stored with the size. Without one the window manager
        // places the window, its frame and title bar included; a place given
        // here would be the content's, with the title bar above it.
        if (sized) {
            var position = GlobalSettings.mainWindowPosition
            if (onSomeScreen(position.x, position.y, width, height)) {
                x = position.x
                y = position.y
            } else {
                // A place that no screen shows any more: the middle of the primary screen.
                x = Screen.virtualX + Math.max(0, (Screen.width - width) / 2)
                y = Screen.virtualY + Math.max(0, (Screen.height - height) / 2)
            }
        }
        if (GlobalSettings.mainWindowMaximized)
            showMaximized()
        else
            show()
    }

    function storeGeometry() {
        var maximized = visibility === Window.Maximized
        GlobalSettings.mainWindowMaximized = maximized
        if (!maximized) {
            GlobalSettings.mainWindowPosition = Qt.point(x, y)
            GlobalSettings.mainWindowSize = Qt.size(width, height)
        }
    }

    // The map was touched: the faded controls come back, and fade again after a pause.
    function wakeControls() {
        fadeAnimation.stop()
        controlsOpacity = 1
        if (GlobalSettings.fadeOutMainMenus)
            fadeTimer.restart()
        else
            fadeTimer.stop()
    }

    function updateScaleBar() {
        var target = MapUnitsHandler.scaleBarTargetWidth / GlobalSettings.mapScaleFactor
        var y = map.height / 2
        var from = map.toCoordinate(Qt.point(map.width / 2 - target / 2, y), false)
        var to = map.toCoordinate(Qt.point(map.width / 2 + target / 2, y), false)
        MapUnitsHandler.updateScaleBar(from.isValid && to.isValid ? from.distanceTo(to) : 0)
    }

    // Empties @p menu and fills it with one item of each of @p entries (components).
    function rebuildMenu(menu, entries) {
        while (menu.count > 0)
            menu.takeItem(0).destroy()
        for (var i = 0; i < entries.length; ++i)
            menu.addItem(entries[i].createObject(menu.contentItem))
    }

    // Draws @p track, or a new drawing track when none is given.
    function startTrackDrawing(track) {
        if (!track)
            track = gpsTracks.createTrackForDrawing()
        if (!track)
            return
        drawingTrack = track
        trackDrawingEnabled = true
        GlobalMapHandler.prepareForTrackDrawing(track)
    }

    // Stores the drawn track; when the database refuses it the drawing goes on.
    function finishTrackDrawing() {
        if (GlobalMapHandler.finishTrackDrawing(drawingTrack))
            endTrackDrawing()
    }

    function endTrackDrawing() {
        drawingTrack = null
        trackDrawingEnabled = false
        drawingPointsButton.checked = false
    }

    // Closes @p track on the map. Unsaved changes are stored first; when
    // that fails the track stays open. Whether it was closed.
    function unloadTrack(track) {
        if (track.unsafedChanges && !DatabaseManager.fullAddTrack(track)) {
            showMessage(GlobalLanguageHandler.errorTitle,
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
    // leave free: below the toolbar, above the control row and between the
    // side-menu buttons, with a margin.
    function freeMapArea() {
        var margin = 10
        var scale = GlobalSettings.mapScaleFactor
        var left = (leftMenuButton.width + margin) / scale
        var right = (rightMenuButton.width + margin) / scale
        var top = ((GlobalSettings.topToolbarVisible ? toolbar.height : 0) + margin) / scale
        var bottom = (controlRow.anchors.bottomMargin + controlRow.height + margin) / scale
        return Qt.rect(left, top, Math.max(1, map.width - left - right), Math.max(1, map.height - top - bottom))
    }

    // Shows @p track as large as it fits into the free part of the map, with
    // room above it for the marker of a waypoint on its top edge.
    function fitViewportToTrack(track) {
        var box = track.getTrackViewport()
        if (!box.isValid)
            return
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

    // A line on the map for an opened track and, unless it is a route, its
    // entry among the loaded tracks of the right menu.
    function showTrack(track, points, isRoute, fitToViewport) {
        var line = trackLineComponent.createObject(map, {track: track, map: map, isRoute: isRoute, path: points})
        map.addMapItem(line)
        if (fitToViewport)
            fitViewportToTrack(track)
        if (isRoute || track.isTransient)
            return
        var entry = trackEntryComponent.createObject(null, {track: track, mapLine: line})
        var fixedSection = qsTr("Tracks and Routes") + GlobalSettings.emptyString
        var row = 0
        while (row < mainRightMenuModel.count && mainRightMenuModel.get(row).section === fixedSection)
            ++row
        mainRightMenuModel.insert(row, entry)
        if (track.startRecording)
            recordIntoTrack(track)
    }

    function openTrackMenu(track) {
        var current = track.dbRowId === GlobalSettings.currentTrackId
        var busy = trackDrawingEnabled || LocationManager.isRecording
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
        trackPopupMenu.track = track
        rebuildMenu(trackPopupMenu, entries)
        trackPopupMenu.popup()
    }

    function openMapMenu(point) {
        if (GlobalMapHandler.showProgressIndicator || GlobalSettings.disableMapPopupMenu)
            return
        mapPopupMenu.coordinate = map.toCoordinate(point, false)
        var entries = [centerHereEntry, whatIsHereEntry, copyPositionEntry]
        if (gpsTracks.currentTrack)
            entries.push(addWaypointEntry)
        entries.push(getAltitudeEntry)
        entries.push(permalinkEntry)
        rebuildMenu(mapPopupMenu, entries)
        var inWindow = map.mapToItem(mainWindow.contentItem, point.x, point.y)
        mapPopupMenu.popup(inWindow.x, inWindow.y)
    }

    // Waypoints: a new one (or @p waypoint) at @p coordinate for the current
    // track, through its metadata page when the settings ask for it.
    function addWaypointAt(coordinate, waypoint) {
        var track = gpsTracks.currentTrack
        if (!track || !coordinate.isValid)
            return
        var newWaypoint = waypoint || GlobalMapHandler.createNewEmptyWaypoint()
        newWaypoint.latitude = coordinate.latitude
        newWaypoint.longitude = coordinate.longitude
        newWaypoint.track_id = track.dbRowId
        if (GlobalSettings.showWaypointDialogOnAdd)
            openWaypointManager(track, newWaypoint)
        else
            GlobalMapHandler.addWaypointPoint(newWaypoint, track)
    }

    // The waypoint manager of @p track; on the metadata page of @p waypoint
    // when one is given, closing again after save or cancel.
    function openWaypointManager(track, waypoint) {
        if (waypoint) {
            initialPushPage = "waypointMetadata"
            requestCloseOnSaveOrCancel = true
        }
        return openPageWithProperties("qrc:/qml/pages/WaypointManagerPage.qml", false,
                                      {track: track, editedWaypoint: waypoint || null})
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

    // Search results: the view moves to a chosen one; a click on its marker offers what can be done with it.
    function showSearchResult(result) {
        LocationManager.stopTracking()
        if (result.boundingBox.isValid)
            map.fitViewportToGeoShape(result.boundingBox, 20)
        else
            map.center = result.position
    }

    function openSearchResultMenu(result, point) {
        if (GlobalMapHandler.showProgressIndicator)
            return
        searchResultMenu.searchResult = result
        var entries = [searchDetailsEntry, searchCenterEntry]
        if (gpsTracks.currentTrack)
            entries.push(searchWaypointEntry)
        rebuildMenu(searchResultMenu, entries)
        searchResultMenu.popup(point.x, point.y)
    }

    // Route drawing: anchor points are set on a transient track; the check
    // button opens the route calculation, then saves the calculated route;
    // the times button drops the anchors, or goes back to them from the route.
    function startRouteDrawing() {
        showMessage(qsTr("Info") + GlobalSettings.emptyString,
                    qsTr("Select two or more points on the map by touching the map. The route will be calculated through these anchor points. Use the button with the check-sign to calculate the route, or the cross button to cancel route calculation.")
                    + GlobalSettings.emptyString)
        routeDrawingEnabled = true
        drawingTrack = gpsTracks.createTransientTrack()
        trackDrawingEnabled = true
        GlobalMapHandler.prepareForTrackDrawing(drawingTrack)
    }

    // The anchor track goes away unstored.
    function dropDrawingTrack() {
        var track = drawingTrack
        drawingTrack = null
        trackDrawingEnabled = false
        track.unload()
        track.destroy()
    }

    function finishRouteDrawing() {
        if (trackDrawingEnabled) {
            initialPushPage = "calculate"
            openPage("qrc:/qml/RoutingPage.qml")
            return
        }
        dropDrawingTrack()
        routeDrawingEnabled = false
        GlobalMapHandler.saveCalculatedRoute()
    }

    function cancelRouteDrawing() {
        if (trackDrawingEnabled) {
            dropDrawingTrack()
            routeDrawingEnabled = false
            return
        }
        trackDrawingEnabled = true
        GlobalMapHandler.unloadCalculatedRouteAndShowRouteAnchorPoints(drawingTrack)
    }

    // A route was calculated through the anchors: it is shown, and the anchors are no longer edited.
    function showCalculatedRoute() {
        trackDrawingEnabled = false
    }

    FontLoader {
        source: "qrc:///fonts/fontawesome-webfont.ttf"
    }

    Compass {
        id: compass
        active: compassButton.checked && GlobalMapHandler.appIsInForeground
        onReadingChanged: {
            compassButton.compassRotation = 360 - reading.azimuth
            map.bearing = reading.azimuth
        }
    }

    Timer {
        id: exitWindow
        interval: 1000
        onTriggered: mainWindow.backPressCount = 0
    }

    Timer {
        id: fadeTimer
        interval: 5000
        onTriggered: fadeAnimation.start()
    }

    NumberAnimation {
        id: fadeAnimation
        target: mainWindow
        property: "controlsOpacity"
        from: 1
        to: 0
        duration: 2000
    }

    Item {
        id: mapRoot
        objectName: "mapRoot"
        anchors.fill: parent

        function publishScreenSize() {
            GlobalMapHandler.screenWidth = width / GlobalSettings.mapScaleFactor
            GlobalMapHandler.screenHeight = height / GlobalSettings.mapScaleFactor
        }

        onWidthChanged: publishScreenSize()
        onHeightChanged: publishScreenSize()
        Component.onCompleted: publishScreenSize()
        // The settings page changes the scale while the map shows.
        Connections {
            target: GlobalSettings
            function onMapScaleFactorChanged() {
                mapRoot.publishScreenSize()
                mainWindow.updateScaleBar()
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
                gesture.enabled: mainWindow.currentMenu === -1 && !mainWindow.pageShown
                focus: !mainWindow.pageShown

                onMapReadyChanged: mainWindow.updateScaleBar()
                onCenterChanged: mainWindow.updateScaleBar()
                onZoomLevelChanged: mainWindow.updateScaleBar()
                onWidthChanged: mainWindow.updateScaleBar()
                onHeightChanged: mainWindow.updateScaleBar()

                // Presses, moves and releases wake the faded controls; the
                // right button, or a press held in place, opens the pop-up menu.
                MouseArea {
                    objectName: "mapMouseArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onPressed: {
                        mainWindow.wakeControls()
                        mainWindow.drawingPressCoordinate = map.toCoordinate(Qt.point(mouse.x, mouse.y), false)
                        if (mouse.button === Qt.RightButton)
                            mainWindow.openMapMenu(Qt.point(mouse.x, mouse.y))
                    }
                    onPressAndHold: mainWindow.openMapMenu(Qt.point(mouse.x, mouse.y))
                    onPositionChanged: mainWindow.wakeControls()
                    onReleased: {
                        mainWindow.wakeControls()
                        if (mainWindow.trackDrawingEnabled && mouse.button === Qt.LeftButton)
                            GlobalMapHandler.addDrawingPointAtIndex(mainWindow.drawingPressCoordinate,
                                                                    mainWindow.drawingTrack, -1)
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
                        visible: mainWindow.trackDrawingEnabled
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
                        onClicked: mainWindow.openSearchResultMenu(result, point)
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
    }

    // The controls over the map, below the toolbar while it shows.
    Item {
        id: mapControls
        anchors.fill: parent
        anchors.topMargin: toolbar.visible ? toolbar.height : 0

        Item {
            id: centerCross
            objectName: "centerCross"
            visible: GlobalSettings.showCenterCross || mainWindow.measuring
            width: 40
            height: 40
            // The middle of the map, which lies half a toolbar above the middle of this area.
            x: (mainWindow.width - width) / 2
            y: (mainWindow.height - height) / 2 - mapControls.anchors.topMargin

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: "black"
            }
            Rectangle { anchors.centerIn: parent; width: 2; height: parent.height * 0.5; color: "black" }
            Rectangle { anchors.centerIn: parent; width: parent.width * 0.5; height: 2; color: "black" }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "distanceLabel"
            visible: mainWindow.measuring
            width: 100
            height: 20
            anchors.horizontalCenter: centerCross.horizontalCenter
            anchors.bottom: centerCross.top
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: (mainWindow.measuredDistance < 0 ? "-"
                                                   : MapUnitsHandler.getStringForDistance(Math.floor(mainWindow.measuredDistance)))
                  + GlobalSettings.emptyString
            font.pixelSize: 14
            font.bold: true
            color: "black"
            style: Text.Outline
            styleColor: "white"
        }

        // The trip computer's figures at the top centre, while the button below says so.
        Loader {
            id: tripComputerLoader
            objectName: "tripComputerLoader"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 5
            active: GlobalSettings.tripComputerVisible
            asynchronous: true
            source: "qrc:/qml/components/TripComputerPanel.qml"
        }
        GlyphButton {
            objectName: "tripComputerButton"
            opacity: mainWindow.controlsOpacity
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: tripComputerLoader.item && tripComputerLoader.active ? tripComputerLoader.bottom : parent.top
            anchors.topMargin: 5
            size: 30
            // Not checkable: the state decides, a click only asks for the change.
            checked: GlobalSettings.tripComputerVisible
            glyph: Glyphs.tachometer
            onClicked: GlobalSettings.tripComputerVisible = !GlobalSettings.tripComputerVisible
        }

        // What runs in the background: sensors, uploads of the recorded points, polls of other users.
        Row {
            objectName: "statusSymbols"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 5
            spacing: 2
            Text {
                objectName: "bluetoothSymbol"
                visible: GlobalSettings.supportsBluetooth && GlobalSettings.enableBluetooth
                text: Glyphs.bluetooth
                font.family: "FontAwesome"
                font.pixelSize: 15
                color: "blue"
            }
            Text {
                objectName: "liveTrackingSymbol"
                visible: GlobalMapHandler.liveTrackingActive
                text: Glyphs.upload
                font.family: "FontAwesome"
                font.pixelSize: 15
                color: "green"
            }
            Text {
                objectName: "livePollingSymbol"
                visible: GlobalMapHandler.livePollingActive
                text: Glyphs.download
                font.family: "FontAwesome"
                font.pixelSize: 15
                color: "red"
            }
        }

        Column {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 5
            spacing: 4

            Text {
                textFormat: Text.PlainText
                objectName: "positionText"
                anchors.right: parent.right
                visible: GlobalSettings.showCurrentGeoPosition
                text: map.center.latitude.toFixed(3) + "," + map.center.longitude.toFixed(3)
                      + " (" + Math.round(map.zoomLevel) + ")"
                font.pixelSize: 14
                color: "black"
                style: Text.Outline
                styleColor: "white"
            }

            Item {
                objectName: "scaleBar"
                anchors.right: parent.right
                visible: GlobalSettings.scaleBarVisible
                width: Math.max(MapUnitsHandler.scaleBarWidth, scaleText.implicitWidth)
                height: 24

                Text {
                    id: scaleText
                    objectName: "scaleBarText"
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    anchors.top: parent.top
                    width: Math.max(MapUnitsHandler.scaleBarWidth, implicitWidth)
                    horizontalAlignment: Text.AlignHCenter
                    text: MapUnitsHandler.scaleBarText
                    font.pixelSize: 12
                    color: "black"
                    style: Text.Outline
                    styleColor: "white"
                }
                Rectangle {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: MapUnitsHandler.scaleBarWidth
                    height: 4
                    color: "black"
                    border.color: "white"
                }
            }
        }

        // While checked, the map turns with the compass: north stays where the device's north is.
        GlyphButton {
            id: compassButton
            objectName: "compassButton"
            visible: GlobalSettings.compassVisible && compass.connectedToBackend
            size: 50
            anchors.left: parent.left
            anchors.leftMargin: 5
            anchors.bottom: controlRow.top
            anchors.bottomMargin: 10
            checkable: true
            glyph: Glyphs.compass
            contentItem.rotation: compassRotation
            property real compassRotation: 0
            onCheckedChanged: {
                if (!checked) {
                    compassRotation = 0
                    map.bearing = 0
                }
            }
        }

        Row {
            id: controlRow
            objectName: "controlRow"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            spacing: 10

            // Adds a waypoint to the current track: at the position while
            // recording or tracking, else at the centre of the map.
            GlyphButton {
                objectName: "waypointButton"
                visible: GlobalSettings.currentTrackId > 0
                         && !(mainWindow.trackDrawingEnabled && mainWindow.drawingTrack && mainWindow.drawingTrack.isTransient)
                glyph: Glyphs.mapMarker
                onClicked: mainWindow.addWaypointAt(LocationManager.isRecording || LocationManager.isTracking
                                                    ? LocationManager.lastPosition : map.center)
            }
            GlyphButton {
                objectName: "recordButton"
                visible: !mainWindow.trackDrawingEnabled && !mainWindow.routeDrawingEnabled
                checked: LocationManager.isRecording || recordingOptionsDialog.visible
                glyph: checked ? Glyphs.square : Glyphs.circle
                onClicked: {
                    if (LocationManager.isRecording)
                        GlobalMapHandler.stopRecording()
                    else if (!recordingOptionsDialog.visible)
                        mainWindow.startRecordingFlow()
                }
            }
            // Follows the position: the map stays centred on it.
            GlyphButton {
                objectName: "trackingButton"
                // Not checkable: the state decides, a click only asks for the change.
                checked: LocationManager.isTracking
                glyph: Glyphs.crosshairs
                onClicked: {
                    if (LocationManager.isTracking) {
                        LocationManager.stopTracking()
                    } else {
                        LocationManager.startTracking()
                        if (LocationManager.lastPosition.isValid)
                            map.center = LocationManager.lastPosition
                    }
                }
            }
            GlyphButton {
                objectName: "zoomInButton"
                visible: GlobalSettings.zoomButtonsVisible
                glyph: Glyphs.plusCircle
                onClicked: map.zoomLevel = Math.floor(map.zoomLevel) + 1
            }
            GlyphButton {
                objectName: "zoomOutButton"
                visible: GlobalSettings.zoomButtonsVisible
                glyph: Glyphs.minusCircle
                onClicked: map.zoomLevel = Math.floor(map.zoomLevel) - 1
            }
            GlyphButton {
                objectName: "drawingUndoButton"
                visible: mainWindow.trackDrawingEnabled
                glyph: Glyphs.undo
                onClicked: GlobalMapHandler.deleteDrawingPointAtIndex(mainWindow.drawingTrack, -1)
            }
            GlyphButton {
                objectName: "drawingFinishButton"
                visible: mainWindow.trackDrawingEnabled || mainWindow.routeDrawingEnabled
                glyph: Glyphs.check
                onClicked: {
                    if (mainWindow.routeDrawingEnabled)
                        mainWindow.finishRouteDrawing()
                    else
                        mainWindow.finishTrackDrawing()
                }
            }
            GlyphButton {
                id: drawingPointsButton
                objectName: "drawingPointsButton"
                visible: mainWindow.trackDrawingEnabled
                checkable: true
                glyph: Glyphs.list
            }
            GlyphButton {
                objectName: "cancelDrawingButton"
                visible: mainWindow.routeDrawingEnabled
                         || (mainWindow.trackDrawingEnabled && mainWindow.drawingTrack !== null && mainWindow.drawingTrack.isTransient)
                glyph: Glyphs.times
                onClicked: mainWindow.cancelRouteDrawing()
            }
        }
    }

    DrawingPointsList {
        objectName: "drawingPointsList"
        visible: mainWindow.trackDrawingEnabled && drawingPointsButton.checked
        track: mainWindow.drawingTrack
        width: Math.min(300, mainWindow.width / 2)
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: toolbar.visible ? toolbar.height : 0
        anchors.bottomMargin: 80
    }

    Rectangle {
        id: toolbar
        objectName: "topToolbar"
        visible: mainWindow.toolbarShown
        opacity: mainWindow.controlsOpacity
        width: parent.width
        height: 40
        color: GlobalAppStyle.backgroundColor

        Flickable {
            anchors.fill: parent
            contentWidth: toolbarRow.width
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Row {
                id: toolbarRow
                height: parent.height
                spacing: 2
                GlyphButton {
                    objectName: "toolbarMaps"
                    glyph: Glyphs.globe
                    onClicked: mainWindow.openPage("qrc:/qml/MapsManagerPage.qml")
                }
                GlyphButton {
                    objectName: "toolbarResetMap"
                    glyph: Glyphs.refresh
                    onClicked: GlobalMapHandler.resetMap(0)
                }
                GlyphButton {
                    objectName: "toolbarMeasure"
                    visible: LocationManager.lastPosition.isValid
                    // Not checkable: the state decides, a click only asks for the change.
                    checked: mainWindow.measuring
                    glyph: Glyphs.arrowsH
                    onClicked: mainWindow.setMeasuring(!mainWindow.measuring)
                }
                GlyphButton {
                    objectName: "toolbar3DView"
                    visible: !compassButton.checked
                    glyph: Glyphs.cube
                    onClicked: mainWindow.openPage("qrc:/qml/Map3DPage.qml")
                }
                GlyphButton {
                    objectName: "toolbarStyles"
                    glyph: Glyphs.eye
                    onClicked: mainWindow.openPage("qrc:/qml/StylesManagerPage.qml")
                }
                GlyphButton {
                    objectName: "toolbarTracks"
                    glyph: Glyphs.road
                    onClicked: mainWindow.openPage("qrc:/qml/TrackManagerPage.qml")
                }
                GlyphButton {
                    objectName: "toolbarSearch"
                    glyph: Glyphs.search
                    onClicked: mainWindow.openPage("qrc:/qml/SearchPage.qml")
                }
                GlyphButton {
                    objectName: "toolbarRoute"
                    glyph: Glyphs.car
                    enabled: !mainWindow.trackDrawingEnabled && !mainWindow.routeDrawingEnabled
                    onClicked: mainWindow.startRouteDrawing()
                }
                GlyphButton {
                    objectName: "toolbarScreenshot"
                    glyph: Glyphs.pictureO
                    onClicked: GlobalMapHandler.takeScreenshot()
                }
                GlyphButton {
                    objectName: "toolbarSettings"
                    glyph: Glyphs.cogs
                    onClicked: mainWindow.openPage("qrc:/qml/SettingsPage.qml")
                }
                GlyphButton {
                    objectName: "toolbarHelp"
                    glyph: Glyphs.question
                    onClicked: mainWindow.openPage("qrc:/qml/HelpPage.qml", true)
                }
            }
        }
    }

    // The pages over the map; the placeholder at the bottom stands for the map itself.
    StackView {
        id: pageStack
        objectName: "pageStack"
        anchors.fill: parent
        visible: mainWindow.pageShown || busy
        initialItem: Item { objectName: "mapPlaceholderPage" }

        onCurrentItemChanged: {
            if (mainWindow.pageShown && currentItem) {
                GlobalMapHandler.showProgressIndicator = false
                currentItem.mainWindow = mainWindow
                currentItem.stackView = pageStack
                currentItem.mapRoot = mapRoot
                currentItem.initialPushPage = mainWindow.initialPushPage
                currentItem.requestCloseOnSaveOrCancel = mainWindow.requestCloseOnSaveOrCancel
                mainWindow.initialPushPage = ""
                mainWindow.requestCloseOnSaveOrCancel = false
                currentItem.forceActiveFocus()
                currentItem.handleItemLoaded()
            } else {
                map.forceActiveFocus()
            }
            GlobalSettings.saveSettings()
        }
    }

    // A click on the content while a side menu covers it closes the menu.
    MouseArea {
        objectName: "menuDimmer"
        anchors.fill: parent
        visible: mainWindow.currentMenu !== -1
        onClicked: mainWindow.currentMenu = -1
        Rectangle { anchors.fill: parent; color: "black"; opacity: 0.2 }
    }

    MainMenuItem {
        id: leftMenu
        objectName: "leftMenu"
        orientation: "left"
        width: mainWindow.menuWidth
        height: parent.height
        // How far the menu is open (0 to 1): only opening and closing slide it,
        // so a closed menu stays outside while the window is resized.
        property real openness: mainWindow.currentMenu === 0 ? 1 : 0
        x: -(width + 8) * (1 - openness)
        visible: openness > 0
        model: mainLeftMenuModel
        onCloseRequested: mainWindow.currentMenu = -1
        Behavior on openness { NumberAnimation { duration: 500; easing.type: Easing.OutExpo } }
    }

    MainMenuItem {
        id: rightMenu
        objectName: "rightMenu"
        orientation: "right"
        width: mainWindow.menuWidth
        height: parent.height
        property real openness: mainWindow.currentMenu === 1 ? 1 : 0
        x: mainWindow.width + 8 - (width + 8) * openness
        visible: openness > 0
        model: mainRightMenuModel
        onCloseRequested: mainWindow.currentMenu = -1
        Behavior on openness { NumberAnimation { duration: 500; easing.type: Easing.OutExpo } }
    }

    // The side-menu buttons at the middle of the window's edges, on the menus' edges while they are open.
    GlyphButton {
        id: leftMenuButton
        objectName: "leftMenuButton"
        visible: !mainWindow.pageShown
        opacity: mainWindow.currentMenu === -1 ? mainWindow.controlsOpacity : 1
        x: leftMenu.x + leftMenu.width + 8
        anchors.verticalCenter: parent.verticalCenter
        glyph: Glyphs.bars
        onClicked: mainWindow.currentMenu = mainWindow.currentMenu === 0 ? -1 : 0
    }

    GlyphButton {
        id: rightMenuButton
        objectName: "rightMenuButton"
        visible: !mainWindow.pageShown
        opacity: mainWindow.currentMenu === -1 ? mainWindow.controlsOpacity : 1
        x: rightMenu.x - width - 8
        anchors.verticalCenter: parent.verticalCenter
        glyph: Glyphs.bars
        onClicked: mainWindow.currentMenu = mainWindow.currentMenu === 1 ? -1 : 1
    }

    BaseMenuItemListModel { id: mainLeftMenuModel }

    // Live tracking: the map elements of the users the polling services report.
    Component {
        id: livePollingTrackComponent
        LivePollingTrack {}
    }
    Connections {
        target: GlobalMapHandler
        function onAddNewLivePollingUser(user) {
            livePollingTrackComponent.createObject(map, {map: map, user: user})
        }
    }
    // Its entries come with the operations they start.
    BaseMenuItemListModel { id: mainRightMenuModel }

    // The left menu, in declaration order: each entry prepends itself when
    // complete, and QML completes the last-declared object first.
    BaseMenuItem {
        id: mapsEntry
        label: qsTr("Maps") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        onMenuTriggered: mainWindow.openPage("qrc:/qml/MapsManagerPage.qml")
        Component.onCompleted: mainLeftMenuModel.prepend(mapsEntry)
    }
    BaseMenuItem {
        id: stylesEntry
        label: qsTr("Map styles") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        onMenuTriggered: mainWindow.openPage("qrc:/qml/StylesManagerPage.qml")
        Component.onCompleted: mainLeftMenuModel.prepend(stylesEntry)
    }
    BaseMenuItem {
        id: removeOverlayEntry
        label: qsTr("Remove overlay map") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        visible: mainWindow.overlayShown
        onMenuTriggered: GlobalMapHandler.unloadMap(1)
        Component.onCompleted: mainLeftMenuModel.prepend(removeOverlayEntry)
    }
    BaseMenuItem {
        id: resetStyleEntry
        label: qsTr("Reset map style") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        visible: GlobalMapHandler.mapNormal !== null && GlobalMapHandler.mapNormal.supportsStyling
        onMenuTriggered: GlobalMapHandler.resetStyle(0)
        Component.onCompleted: mainLeftMenuModel.prepend(resetStyleEntry)
    }
    BaseMenuItem {
        id: resetOverlayStyleEntry
        label: qsTr("Reset overlay style") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        visible: mainWindow.overlayShown && GlobalMapHandler.mapOverlay.supportsStyling
        onMenuTriggered: GlobalMapHandler.resetStyle(1)
        Component.onCompleted: mainLeftMenuModel.prepend(resetOverlayStyleEntry)
    }
    BaseMenuItem {
        id: resetMapEntry
        label: qsTr("Reset map") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        visible: GlobalMapHandler.mapNormal !== null
        onMenuTriggered: GlobalMapHandler.resetMap(0)
        Component.onCompleted: mainLeftMenuModel.prepend(resetMapEntry)
    }
    BaseMenuItem {
        id: resetOverlayEntry
        label: qsTr("Reset overlay") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        visible: mainWindow.overlayShown
        onMenuTriggered: GlobalMapHandler.resetMap(1)
        Component.onCompleted: mainLeftMenuModel.prepend(resetOverlayEntry)
    }
    BaseMenuItem {
        id: screenshotEntry
        label: qsTr("Save screenshot") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        onMenuTriggered: GlobalMapHandler.takeScreenshot()
        Component.onCompleted: mainLeftMenuModel.prepend(screenshotEntry)
    }
    BaseMenuItem {
        id: map3DEntry
        label: qsTr("3D view") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        visible: !compassButton.checked
        onMenuTriggered: mainWindow.openPage("qrc:/qml/Map3DPage.qml")
        Component.onCompleted: mainLeftMenuModel.prepend(map3DEntry)
    }
    BaseMenuItem {
        id: searchEntry
        label: qsTr("Search") + GlobalSettings.emptyString
        section: qsTr("Search and Routing") + GlobalSettings.emptyString
        onMenuTriggered: mainWindow.openPage("qrc:/qml/SearchPage.qml")
        Component.onCompleted: mainLeftMenuModel.prepend(searchEntry)
    }
    BaseMenuItem {
        id: clearSearchEntry
        label: qsTr("Clear search result") + GlobalSettings.emptyString
        section: qsTr("Search and Routing") + GlobalSettings.emptyString
        visible: addressSearchResults.count > 0
        onMenuTriggered: {
            addressSearchResults.clear()
            GlobalMapHandler.selectedSearchResultIndex = -1
        }
        Component.onCompleted: mainLeftMenuModel.prepend(clearSearchEntry)
    }
    BaseMenuItem {
        id: searchRouteEntry
        label: qsTr("Search route") + GlobalSettings.emptyString
        section: qsTr("Search and Routing") + GlobalSettings.emptyString
        visible: !mainWindow.trackDrawingEnabled && !mainWindow.routeDrawingEnabled
        onMenuTriggered: mainWindow.startRouteDrawing()
        Component.onCompleted: mainLeftMenuModel.prepend(searchRouteEntry)
    }
    BaseMenuItem {
        id: gotoCoordinateEntry
        label: qsTr("Goto coordinate") + GlobalSettings.emptyString
        section: qsTr("Search and Routing") + GlobalSettings.emptyString
        onMenuTriggered: coordinateDialog.open(map.center)
        Component.onCompleted: mainLeftMenuModel.prepend(gotoCoordinateEntry)
    }
    BaseMenuItem {
        id: overlaysEntry
        label: qsTr("Overlays") + GlobalSettings.emptyString
        section: qsTr("Overlays") + GlobalSettings.emptyString
        onMenuTriggered: mainWindow.openPage("qrc:/qml/OverlayManagerPage.qml")
        Component.onCompleted: mainLeftMenuModel.prepend(overlaysEntry)
    }
    BaseMenuItem {
        id: settingsEntry
        label: qsTr("Settings") + GlobalSettings.emptyString
        section: qsTr("Settings and Help") + GlobalSettings.emptyString
        onMenuTriggered: mainWindow.openPage("qrc:/qml/SettingsPage.qml")
        Component.onCompleted: mainLeftMenuModel.prepend(settingsEntry)
    }
    BaseMenuItem {
        id: helpEntry
        label: qsTr("Help") + GlobalSettings.emptyString
        section: qsTr("Settings and Help") + GlobalSettings.emptyString
        onMenuTriggered: mainWindow.openPage("qrc:/qml/HelpPage.qml", true)
        Component.onCompleted: mainLeftMenuModel.prepend(helpEntry)
    }
    BaseMenuItem {
        id: contactEntry
        label: qsTr("Contact") + GlobalSettings.emptyString
        section: qsTr("Settings and Help") + GlobalSettings.emptyString
        onMenuTriggered: GlobalMapHandler.openUrlExternal(GlobalMapHandler.contactPageUrl())
        Component.onCompleted: mainLeftMenuModel.prepend(contactEntry)
    }

    // The right menu, in declaration order, as the left one.
    BaseMenuItem {
        id: trackManagerEntry
        label: qsTr("Track manager") + GlobalSettings.emptyString
        section: qsTr("Tracks and Routes") + GlobalSettings.emptyString
        onMenuTriggered: mainWindow.openPage("qrc:/qml/TrackManagerPage.qml")
        Component.onCompleted: mainRightMenuModel.prepend(trackManagerEntry)
    }
    BaseMenuItem {
        id: clearRouteEntry
        label: qsTr("Clear route") + GlobalSettings.emptyString
        section: qsTr("Tracks and Routes") + GlobalSettings.emptyString
        visible: GlobalSettings.loadedRouteId > -1
        onMenuTriggered: mainWindow.clearRoute()
        Component.onCompleted: mainRightMenuModel.prepend(clearRouteEntry)
    }
    BaseMenuItem {
        id: gotoRouteStartEntry
        label: qsTr("Goto route start") + GlobalSettings.emptyString
        section: qsTr("Tracks and Routes") + GlobalSettings.emptyString
        visible: GlobalSettings.loadedRouteId > -1
        onMenuTriggered: {
            var route = mainWindow.firstRoute()
            if (!route)
                return
            LocationManager.stopTracking()
            map.center = route.getTrackStart()
        }
        Component.onCompleted: mainRightMenuModel.prepend(gotoRouteStartEntry)
    }
    BaseMenuItem {
        id: drawTrackEntry
        label: qsTr("Draw track") + GlobalSettings.emptyString
        section: qsTr("Tracks and Routes") + GlobalSettings.emptyString
        visible: !mainWindow.trackDrawingEnabled && !mainWindow.routeDrawingEnabled && !LocationManager.isRecording
        onMenuTriggered: mainWindow.startTrackDrawing(null)
        Component.onCompleted: mainRightMenuModel.prepend(drawTrackEntry)
    }

    Component {
        id: trackLineComponent
        TrackLine {}
    }
    Component {
        id: trackEntryComponent
        TrackBaseMenuItem {
            id: trackEntry
            onMenuTriggered: mainWindow.openTrackMenu(track)
            // Closing the track takes its entry away.
            property QtObject trackWatcher: Connections {
                target: trackEntry.track
                function onLoadedChanged(loaded) {
                    if (!loaded)
                        mainRightMenuModel.remove(trackEntry)
                }
            }
        }
    }

    PopupMenu {
        id: trackPopupMenu
        objectName: "trackPopupMenu"
        property var track: null
    }
    Component {
        id: setCurrentTrackEntry
        MenuItem {
            text: qsTr("Set as current track") + GlobalSettings.emptyString
            onTriggered: gpsTracks.setTrackAsCurrentTrack(trackPopupMenu.track)
        }
    }
    Component {
        id: unloadTrackEntry
        MenuItem {
            text: qsTr("Unload track") + GlobalSettings.emptyString
            onTriggered: mainWindow.unloadTrack(trackPopupMenu.track)
        }
    }
    Component {
        id: gotoTrackStartEntry
        MenuItem {
            text: qsTr("Goto track start") + GlobalSettings.emptyString
            onTriggered: map.center = trackPopupMenu.track.getTrackStart()
        }
    }
    Component {
        id: gotoTrackEndEntry
        MenuItem {
            text: qsTr("Goto track end") + GlobalSettings.emptyString
            onTriggered: map.center = trackPopupMenu.track.getTrackEnd()
        }
    }
    Component {
        id: fitTrackEntry
        MenuItem {
            text: qsTr("Fit to viewport") + GlobalSettings.emptyString
            onTriggered: mainWindow.fitViewportToTrack(trackPopupMenu.track)
        }
    }
    Component {
        id: editTrackPointsEntry
        MenuItem {
            text: qsTr("Edit track points") + GlobalSettings.emptyString
            onTriggered: {
                gpsTracks.setTrackAsCurrentTrack(trackPopupMenu.track)
                mainWindow.startTrackDrawing(trackPopupMenu.track)
            }
        }
    }
    Component {
        id: trackWaypointsEntry
        MenuItem {
            text: qsTr("Waypoints") + GlobalSettings.emptyString
            onTriggered: mainWindow.openWaypointManager(trackPopupMenu.track)
        }
    }
    Component {
        id: trackChartEntry
        MenuItem {
            text: qsTr("Chart") + GlobalSettings.emptyString
            onTriggered: mainWindow.openPageWithProperties("qrc:/qml/pages/TrackChartPage.qml", false,
                                                           {chartObject: GlobalMapHandler.createTrackChartObject(trackPopupMenu.track)})
        }
    }
    Component {
        id: trackStatisticsEntry
        MenuItem {
            text: qsTr("Statistics") + GlobalSettings.emptyString
            onTriggered: mainWindow.openPageWithProperties("qrc:/qml/pages/TrackStatisticsPage.qml", false,
                                                           {statsObject: GlobalMapHandler.createTrackStats(trackPopupMenu.track)})
        }
    }
    Component {
        id: unloadAllTracksEntry
        MenuItem {
            text: qsTr("Unload all tracks") + GlobalSettings.emptyString
            onTriggered: mainWindow.unloadAllTracks()
        }
    }

    BaseMenuItem {
        id: measureEntry
        label: (mainWindow.measuring ? qsTr("Stop measure") : qsTr("Measure distance")) + GlobalSettings.emptyString
        section: qsTr("Tracks and Routes") + GlobalSettings.emptyString
        visible: LocationManager.lastPosition.isValid
        onMenuTriggered: mainWindow.setMeasuring(!mainWindow.measuring)
        Component.onCompleted: mainRightMenuModel.prepend(measureEntry)
    }
    BaseMenuItem {
        id: liveTrackingEntry
        objectName: "liveTrackingEntry"
        label: qsTr("Live tracking") + GlobalSettings.emptyString
        section: qsTr("Tracks and Routes") + GlobalSettings.emptyString
        onMenuTriggered: mainWindow.openPage("qrc:/qml/LiveTrackingPage.qml")
        Component.onCompleted: mainRightMenuModel.prepend(liveTrackingEntry)
    }

    // Overlays: the loaded overlay sources get the view at most every 500 ms
    // while it changes, and their features become map items of layer 0.
    function requestOverlayUpdate() {
        overlayUpdateTimer.start()
    }
    // The visible region as a rectangle; from the corners while the map reports no region.
    function overlayView() {
        var region = QtPositioning.shapeToRectangle(map.visibleRegion)
        if (region.isValid)
            return region
        return QtPositioning.rectangle(map.toCoordinate(Qt.point(0, 0), false),
                                       map.toCoordinate(Qt.point(map.width, map.height), false))
    }
    Timer {
        id: overlayUpdateTimer
        interval: 500
        onTriggered: {
            if (map.mapReady)
                GlobalMapHandler.updateMapOverlays(mainWindow.overlayView(), Math.floor(map.zoomLevel))
        }
    }
    Connections {
        target: map
        function onCenterChanged() { mainWindow.requestOverlayUpdate() }
        function onZoomLevelChanged() { mainWindow.requestOverlayUpdate() }
        function onWidthChanged() { mainWindow.requestOverlayUpdate() }
        function onHeightChanged() { mainWindow.requestOverlayUpdate() }
        function onMapReadyChanged() { mainWindow.requestOverlayUpdate() }
    }
    OverlayFeatureItems {
        id: overlayFeatureItems
        map: map
        onDetailsRequested: {
            var website = feature.hasWebsite()
            var url = feature.url
            mainWindow.showMessage(qsTr("Details") + GlobalSettings.emptyString,
                                   feature.name + "\n" + feature.description,
                                   website ? qsTr("Website") + GlobalSettings.emptyString : "",
                                   website ? qsTr("Ok") + GlobalSettings.emptyString : "",
                                   website ? {"acceptedHandlerFnc": function() { GlobalMapHandler.openUrlExternal(url) }}
                                           : null)
        }
    }
    Connections {
        target: GlobalMapHandler
        function onNewOverlayObjectReady(overlay) { overlayFeatureItems.create(overlay) }
    }

    PopupMenu {
        id: mapPopupMenu
        objectName: "mapPopupMenu"
        property var coordinate: QtPositioning.coordinate()
    }
    Component {
        id: centerHereEntry
        MenuItem {
            text: qsTr("Center here") + GlobalSettings.emptyString
            onTriggered: {
                LocationManager.stopTracking()
                map.center = mapPopupMenu.coordinate
            }
        }
    }
    Component {
        id: whatIsHereEntry
        MenuItem {
            text: qsTr("What is here?") + GlobalSettings.emptyString
            onTriggered: {
                mainWindow.showProgress("", true)
                GlobalMapHandler.whatIsHere(mapPopupMenu.coordinate, Math.round(map.zoomLevel))
            }
        }
    }
    Component {
        id: copyPositionEntry
        MenuItem {
            text: qsTr("Copy position to clipboard") + GlobalSettings.emptyString
            onTriggered: GlobalMapHandler.copyToClipboard(mapPopupMenu.coordinate)
        }
    }
    Component {
        id: addWaypointEntry
        MenuItem {
            text: qsTr("Add waypoint") + GlobalSettings.emptyString
            onTriggered: mainWindow.addWaypointAt(mapPopupMenu.coordinate)
        }
    }
    Component {
        id: getAltitudeEntry
        MenuItem {
            text: qsTr("Get altitude") + GlobalSettings.emptyString
            onTriggered: GlobalMapHandler.getAltitude(mapPopupMenu.coordinate)
        }
    }
    Component {
        id: permalinkEntry
        MenuItem {
            text: qsTr("Open permalink") + GlobalSettings.emptyString
            onTriggered: GlobalMapHandler.openUrlExternal(
                             GlobalMapHandler.permalinkUrl(mapPopupMenu.coordinate, map.zoomLevel))
        }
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
                    onClicked: waypointPopupMenu.openFor(marker.track, marker.waypoint, parent)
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

    PopupMenu {
        id: waypointPopupMenu
        objectName: "waypointPopupMenu"
        property var track: null
        property var waypoint: null

        function openFor(track, waypoint, item) {
            waypointPopupMenu.track = track
            waypointPopupMenu.waypoint = waypoint
            var inWindow = item.mapToItem(mainWindow.contentItem, item.width / 2, item.height / 2)
            popup(inWindow.x, inWindow.y)
        }

        MenuItem {
            text: qsTr("Waypoint details") + GlobalSettings.emptyString
            onTriggered: mainWindow.openWaypointManager(waypointPopupMenu.track, waypointPopupMenu.waypoint)
        }
        MenuItem {
            text: qsTr("Website") + GlobalSettings.emptyString
            enabled: waypointPopupMenu.waypoint !== null && waypointPopupMenu.waypoint.url !== ""
            height: enabled ? implicitHeight : 0
            onTriggered: GlobalMapHandler.openUrlExternal(waypointPopupMenu.waypoint.url)
        }
        MenuItem {
            text: qsTr("Center map") + GlobalSettings.emptyString
            onTriggered: {
                LocationManager.stopTracking()
                map.center = QtPositioning.coordinate(waypointPopupMenu.waypoint.latitude,
                                                      waypointPopupMenu.waypoint.longitude)
            }
        }
        MenuItem {
            text: qsTr("Delete waypoint") + GlobalSettings.emptyString
            onTriggered: GlobalMapHandler.deleteWaypoints(waypointPopupMenu.waypoint, waypointPopupMenu.track)
        }
    }
    // The pop-up menu of a search-result marker.
    PopupMenu {
        id: searchResultMenu
        objectName: "searchResultMenu"
        property SearchResult searchResult: null
    }
    Component {
        id: searchDetailsEntry
        MenuItem {
            text: qsTr("Details") + GlobalSettings.emptyString
            onTriggered: mainWindow.showMessage(qsTr("Details") + GlobalSettings.emptyString,
                                                searchResultMenu.searchResult.name)
        }
    }
    Component {
        id: searchCenterEntry
        MenuItem {
            text: qsTr("Center map") + GlobalSettings.emptyString
            onTriggered: {
                LocationManager.stopTracking()
                map.center = searchResultMenu.searchResult.position
            }
        }
    }
    Component {
        id: searchWaypointEntry
        MenuItem {
            text: qsTr("Add as waypoint to current track") + GlobalSettings.emptyString
            onTriggered: {
                var waypoint = GlobalMapHandler.createNewEmptyWaypoint()
                waypoint.name = searchResultMenu.searchResult.name
                mainWindow.addWaypointAt(searchResultMenu.searchResult.position, waypoint)
            }
        }
    }

    ProgressOverlay {
        objectName: "progressOverlay"
        anchors.fill: parent
    }

    CoordinateDialog {
        id: coordinateDialog
        objectName: "coordinateDialog"
        anchors.fill: parent
        onAccepted: map.center = coordinate
    }

    RecordingOptionsDialog {
        id: recordingOptionsDialog
        objectName: "recordingOptionsDialog"
        anchors.fill: parent
        onContinueTrack: mainWindow.recordIntoTrack(gpsTracks.currentTrack)
        onNewSegment: {
            var track = gpsTracks.currentTrack
            track.appendNewSegment()
            mainWindow.recordIntoTrack(track)
        }
        onNewTrack: mainWindow.recordIntoTrack(gpsTracks.createNewEmptyTrack(-2))
        onCanceled: GlobalMapHandler.stopRecording()
    }

    MessageDialog {
        id: messageDialog
        objectName: "messageDialog"
        anchors.fill: parent
    }

    Connections {
        target: GlobalMapHandler
        function onShowGlobalMessageBox(message, title) {
            messageDialog.open(title, message)
        }
        // A link to a file went into the download queue: its page shows it.
        function onExternalDownloadAdded(downloadType, url) {
            if (downloadType === BackgroundDownloadItem.Type_MapCustom) {
                mainWindow.initialPushPage = "fileDownload"
                mainWindow.openPage("qrc:/qml/MapsManagerPage.qml")
            } else if (downloadType === BackgroundDownloadItem.Type_OverlayCustom) {
                mainWindow.initialPushPage = "fileDownload"
                mainWindow.openPage("qrc:/qml/OverlayManagerPage.qml")
            } else if (downloadType === BackgroundDownloadItem.Type_StyleExternal) {
                mainWindow.openPage("qrc:/qml/StylesManagerPage.qml")
            }
        }
        // Recording follows the position, so the map does too.
        function onRecordingStateChanged(recording) {
            if (recording && !LocationManager.isTracking)
                LocationManager.startTracking()
        }
        function onWaypointAdded(track, waypoint) {
            mainWindow.addWaypointMarkers(track, [waypoint])
        }
        // The view starts where the first loaded map was last seen.
        function onMapLoaded(loadedMap, coordinate, zoom, boundingBox) {
            if (mainWindow.initialViewTaken || !coordinate.isValid)
                return
            mainWindow.initialViewTaken = true
            map.center = coordinate
            if (zoom >= 0)
                map.zoomLevel = zoom
        }
    }

    // The position: its circle, the view while tracking, the measured distance.
    Connections {
        target: LocationManager
        function onLocationUpdated(coordinate, accuracy) {
            positionCircle.center = coordinate
            positionCircle.radius = Math.max(accuracy, 10)
            if (LocationManager.isTracking && coordinate.isValid)
                map.center = coordinate
        }
        function onLastPositionChanged() {
            mainWindow.measureDistance()
        }
    }
    Connections {
        target: map
        function onCenterChanged() {
            mainWindow.measureDistance()
        }
    }

    // Failed imports, whichever way they came: the page, a dropped file, a link, a download.
    Connections {
        target: GlobalMapHandler
        function onOfflineMapImportFailed(message) {
            messageDialog.open(GlobalLanguageHandler.errorTitle, message)
        }
        function onMapStyleImportFailed(message) {
            messageDialog.open(GlobalLanguageHandler.errorTitle, message)
        }
    }
    Connections {
        target: gpsTracks
        function onTrackImportFinished(error, message) {
            if (error)
                messageDialog.open(GlobalLanguageHandler.errorTitle, message)
        }
    }

    Connections {
        target: gpsTracks
        function onTrackLoaded(track, points, isRoute, fitToViewport) {
            mainWindow.showTrack(track, points, isRoute, fitToViewport)
        }
    }
    // The drawing ends when its track closes.
    Connections {
        target: mainWindow.drawingTrack
        function onLoadedChanged(loaded) {
            if (!loaded)
                mainWindow.endTrackDrawing()
        }
    }
    // The waypoints of every track opened in the map get their markers.
    Connections {
        target: gpsTracks
        function onTrackLoaded(track, points, isRoute, fitToViewport) {
            var model = track.qmlWaypoints
            var waypoints = []
            for (var i = 0; i < model.count; ++i)
                waypoints.push(model.get(i))
            mainWindow.addWaypointMarkers(track, waypoints)
        }
    }
    // The one route on the map (showTrack() fits it into the view when asked).
    Connections {
        target: gpsTracks
        function onTrackLoaded(track, points, isRoute, fitToViewport) {
            if (isRoute)
                routeLine.show(track, points)
        }
    }

    Connections {
        target: GlobalSettings
        function onFadeOutMainMenusChanged() {
            mainWindow.wakeControls()
        }
    }

    onClosing: {
        storeGeometry()
        saveMapPosition()
    }

    Component.onCompleted: {
        GlobalMapHandler.uiIsInitialized()
        MapUnitsHandler.scaleBarTargetWidth = 100
        updateScaleBar()
        restoreGeometry()
        wakeControls()
    }
}
