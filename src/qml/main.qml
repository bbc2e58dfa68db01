import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "components"
import "fontawesome/Glyphs.js" as Glyphs

// The main window: the map layers ("mapRoot") with the controls drawn over
// them and the toolbar, the two side menus, the pop-up menus, the page stack
// for the manager and settings pages, the progress overlay and the dialogs.
// The flows of recording, drawing, measuring and the tracks on the map are
// objects of their own; the window wires them to its parts.
ApplicationWindow {
    id: mainWindow

    // Open side menu: -1 none, 0 left, 1 right.
    property int currentMenu: -1
    // Handed to the next opened page, then cleared.
    property string initialPushPage: ""
    property bool requestCloseOnSaveOrCancel: false
    // Track drawing edits drawingTrack; route drawing sets the anchor points of a route.
    property alias trackDrawingEnabled: trackDrawing.trackDrawingEnabled
    property alias routeDrawingEnabled: routeDrawing.routeDrawingEnabled
    property alias drawingTrack: trackDrawing.drawingTrack
    // Back presses counted while the exit window runs.
    property int backPressCount: 0
    // Opacity of the controls that fade out when the map is left alone.
    property real controlsOpacity: 1
    readonly property bool pageShown: pageStack.depth > 1
    readonly property bool toolbarShown: GlobalSettings.topToolbarVisible && controlsOpacity > 0
    readonly property real menuWidth: Math.max(0.4 * Math.min(width, height), Math.min(300, Math.max(width, height) / 2))
    // The map of layer 0, for the pages that move the view.
    readonly property var mapItem: mapRoot.mapItem
    // The shared singleton is made on first use; used here, it is made with
    // the window, before the map layers read their tile size, and fits the
    // map rendering to the screen on the first start.
    readonly property QtObject sharedState: QmlSharedSingleton
    // Measuring the distance from the last position to the map centre.
    property alias measuring: measurement.measuring
    property alias measuredDistance: measurement.measuredDistance

    title: "Ombrelin"
    color: GlobalAppStyle.backgroundColor
    visible: false

    // The progress overlay's operation while a page is being made; 0 for none.
    property int pageProgress: 0

    // Ends the page's operation: the page has been made, or was not.
    function endPageProgress() {
        GlobalMapHandler.endProgress(pageProgress)
        pageProgress = 0
    }

    // Opens the page at @p url on the page stack, under the progress overlay
    // unless @p withoutProgress.
    function openPage(url, withoutProgress) {
        return openPageWithProperties(url, withoutProgress, {})
    }

    // As openPage(), the page made with the initial values @p properties.
    function openPageWithProperties(url, withoutProgress, properties) {
        currentMenu = -1
        if (!withoutProgress && pageProgress === 0)
            pageProgress = GlobalMapHandler.beginProgress("")
        var page = pageShown ? pageStack.replace(url, properties) : pageStack.push(url, properties)
        if (!page)
            endPageProgress()
        return page
    }

    // As openPageWithProperties(), the page showing its sub-page @p initialPage
    // first and closing after save or cancel when @p closeAfterEdit.
    function openPageAt(url, properties, initialPage, closeAfterEdit) {
        initialPushPage = initialPage
        requestCloseOnSaveOrCancel = closeAfterEdit
        return openPageWithProperties(url, false, properties)
    }

    // Shows a message, or a question whose @p handler.acceptedHandlerFnc()
    // runs when it is accepted: every message of the window comes this way,
    // and one that arrives while another shows waits its turn. The
    // interface's own questions come through ask().
    function showMessage(title, text, acceptText, rejectText, handler) {
        messageDialog.show(title, text, acceptText, rejectText, handler)
    }

    // Asks @p question, whose answer acts on what it names from the window
    // itself, whatever became meanwhile of the row or page that asked it:
    // every question of the interface comes this way (see MessageDialog.ask()).
    function ask(question) {
        messageDialog.ask(question)
    }

    // For the pages: the view, the overlays and the route drawing.
    function saveMapPosition() {
        mapRoot.saveMapPosition()
    }
    function showMap(loadedMap, coordinate, zoom, boundingBox) {
        mapRoot.showMap(loadedMap, coordinate, zoom, boundingBox)
    }
    function requestOverlayUpdate() {
        mapRoot.requestOverlayUpdate()
    }
    function showSearchResult(result) {
        mapRoot.showSearchResult(result)
    }
    function showCalculatedRoute() {
        routeDrawing.showCalculatedRoute()
    }

    // The Back and Escape keys: true when the interface consumed the key.
    function invokableHandleBackButtonPress() {
        // The message lies over everything else, the progress overlay included.
        if (messageDialog.visible) {
            messageDialog.reject()
            return true
        }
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
        if (pageShown && pageStack.currentItem.rejectInnermostDialog && pageStack.currentItem.rejectInnermostDialog())
            return true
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

    FontLoader {
        source: "qrc:///fonts/fontawesome-webfont.ttf"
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

    MeasuringFlow {
        id: measurement
        map: mapRoot.mapItem
    }
    RecordingFlow {
        id: recording
        asking: recordingOptionsDialog.visible
        onOptionsRequested: recordingOptionsDialog.open()
        onPageRequested: mainWindow.openPageAt(url, properties, initialPage, closeAfterEdit)
    }
    TrackDrawingFlow {
        id: trackDrawing
        onEnded: mapControls.drawingPointsShown = false
    }
    RouteDrawingFlow {
        id: routeDrawing
        trackDrawing: trackDrawing
        onMessageRequested: mainWindow.showMessage(title, text)
        onPageRequested: mainWindow.openPageAt(url, properties, initialPage, closeAfterEdit)
    }
    WaypointFlow {
        id: waypoints
        onPageRequested: mainWindow.openPageAt(url, properties, initialPage, closeAfterEdit)
    }
    MapTracksFlow {
        id: mapTracks
        mainMap: mapRoot
        onTrackShown: rightMenuEntries.addTrackEntry(track, line)
        onRecordingRequested: recording.recordIntoTrack(track)
    }

    MainMap {
        id: mapRoot
        anchors.fill: parent
        gesturesEnabled: mainWindow.currentMenu === -1 && !mainWindow.pageShown
        takesKeys: !mainWindow.pageShown
        showDrawingPoints: trackDrawing.trackDrawingEnabled
        coveredLeft: leftMenuButton.width
        coveredRight: rightMenuButton.width
        coveredTop: GlobalSettings.topToolbarVisible ? toolbar.height : 0
        coveredBottom: mapControls.bottomSpace
        onTouched: mainWindow.wakeControls()
        onMenuRequested: mapPopupMenu.openAt(point)
        onPointChosen: trackDrawing.addPoint(coordinate)
        onSearchResultMenuRequested: searchResultMenu.openFor(result, point)
        onWaypointMenuRequested: waypointPopupMenu.openFor(track, waypoint, marker)
        onMessageRequested: mainWindow.ask(question)
    }

    // The controls over the map, below the toolbar while it shows.
    MapControls {
        id: mapControls
        anchors.fill: parent
        anchors.topMargin: toolbar.visible ? toolbar.height : 0
        mainMap: mapRoot
        measurement: measurement
        recording: recording
        trackDrawing: trackDrawing
        routeDrawing: routeDrawing
        waypoints: waypoints
        controlsOpacity: mainWindow.controlsOpacity
    }

    MainToolbar {
        id: toolbar
        visible: mainWindow.toolbarShown
        opacity: mainWindow.controlsOpacity
        width: parent.width
        measurement: measurement
        trackDrawing: trackDrawing
        routeDrawing: routeDrawing
        compassMode: mapControls.compassMode
        onPageRequested: mainWindow.openPage(url, withoutProgress)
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
                mainWindow.endPageProgress()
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
                mapRoot.mapItem.forceActiveFocus()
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
        // Sliding out after a choice it covers what the choice opened (a
        // page's Back button): only an open menu takes clicks.
        enabled: mainWindow.currentMenu === 0
        model: leftMenuEntries.model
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
        enabled: mainWindow.currentMenu === 1
        model: rightMenuEntries.model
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

    MainLeftMenuEntries {
        id: leftMenuEntries
        trackDrawing: trackDrawing
        routeDrawing: routeDrawing
        compassMode: mapControls.compassMode
        onPageRequested: mainWindow.openPage(url, withoutProgress)
        onCoordinateRequested: coordinateDialog.open(mapRoot.mapItem.center)
    }
    MainRightMenuEntries {
        id: rightMenuEntries
        mainMap: mapRoot
        mapTracks: mapTracks
        trackDrawing: trackDrawing
        routeDrawing: routeDrawing
        measurement: measurement
        onPageRequested: mainWindow.openPage(url, withoutProgress)
        onTrackMenuRequested: trackPopupMenu.openFor(track)
    }

    TrackPopupMenu {
        id: trackPopupMenu
        mainMap: mapRoot
        mapTracks: mapTracks
        trackDrawing: trackDrawing
        waypoints: waypoints
        onPageRequested: mainWindow.openPageWithProperties(url, false, properties)
    }
    MapPopupMenu {
        id: mapPopupMenu
        mainMap: mapRoot
        waypoints: waypoints
    }
    WaypointPopupMenu {
        id: waypointPopupMenu
        mainMap: mapRoot
        waypoints: waypoints
    }
    SearchResultMenu {
        id: searchResultMenu
        mainMap: mapRoot
        waypoints: waypoints
        onMessageRequested: mainWindow.showMessage(title, text)
    }

    ProgressOverlay {
        objectName: "progressOverlay"
        anchors.fill: parent
    }

    CoordinateDialog {
        id: coordinateDialog
        objectName: "coordinateDialog"
        anchors.fill: parent
        onAccepted: mapRoot.centerOn(coordinate)
    }

    RecordingOptionsDialog {
        id: recordingOptionsDialog
        objectName: "recordingOptionsDialog"
        anchors.fill: parent
        onContinueTrack: recording.recordIntoTrack(gpsTracks.currentTrack)
        onNewSegment: recording.recordIntoNewSegment()
        onNewTrack: recording.recordIntoNewTrack()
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
            mainWindow.showMessage(title, message)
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
        // Failed imports, whichever way they came: the page, a dropped file, a link, a download.
        function onOfflineMapImportFailed(message) {
            mainWindow.showMessage(GlobalLanguageHandler.errorTitle, message)
        }
        function onMapStyleImportFailed(message) {
            mainWindow.showMessage(GlobalLanguageHandler.errorTitle, message)
        }
        function onOfflineOverlayImportFailed(message) {
            mainWindow.showMessage(GlobalLanguageHandler.errorTitle, message)
        }
        // The window goes with the interface without being closed; the next
        // one opens as this one is now, maximised or not.
        function onRequestAppReloadSignal() {
            mainWindow.storeGeometry()
        }
    }
    Connections {
        target: gpsTracks
        function onTrackImportFinished(error, message) {
            if (error)
                mainWindow.showMessage(GlobalLanguageHandler.errorTitle, message)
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
        // Not stored now: the end stores it with its other last writes, in the time the end waits for the database.
        mapRoot.keepMapPositionForEnd()
    }

    Component.onCompleted: {
        GlobalMapHandler.uiIsInitialized()
        MapUnitsHandler.scaleBarTargetWidth = 100
        mapRoot.updateScaleBar()
        restoreGeometry()
        wakeControls()
    }
}
