import QtQuick 2.12
import QtQuick.Window 2.12
import QtLocation 5.12
import QtPositioning 5.12
import "components"

// The main window. It tells the map handler when it is complete, keeps its
// geometry in the settings, holds the two map layers ("mapRoot"), takes
// dropped files, and covers itself with the progress overlay while a long
// operation runs.
Window {
    id: mainWindow

    title: "Ombrelin"
    color: GlobalAppStyle.backgroundColor
    visible: false

    // Whether the view has been moved to the first loaded map's position.
    property bool initialViewTaken: false

    // The Back and Escape keys: true when the interface consumed the key.
    function invokableHandleBackButtonPress() {
        if (GlobalMapHandler.showProgressIndicator) {
            GlobalMapHandler.requestToCancelCurrentOperation()
            return true
        }
        if (messageDialog.visible) {
            messageDialog.close()
            return true
        }
        return false
    }

    function restoreGeometry() {
        var size = GlobalSettings.mainWindowSize
        width = size.width > 0 && size.height > 0 ? size.width : 800
        height = size.width > 0 && size.height > 0 ? size.height : 600
        x = GlobalSettings.mainWindowPosition.x
        y = GlobalSettings.mainWindowPosition.y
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

    ProgressOverlay {
        objectName: "progressOverlay"
        anchors.fill: parent
    }

    GlobalMessageDialog {
        id: messageDialog
        objectName: "messageDialog"
        anchors.fill: parent
    }

    Connections {
        target: GlobalMapHandler
        function onShowGlobalMessageBox(message, title) {
            messageDialog.open(title, message)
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

    onClosing: {
        storeGeometry()
        GlobalMapHandler.saveLastMapPositionForLoadedMap(map.center, map.zoomLevel)
    }

    Component.onCompleted: {
        GlobalMapHandler.uiIsInitialized()
        restoreGeometry()
    }
}
