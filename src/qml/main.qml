import QtQuick 2.12
import QtQuick.Window 2.12
import "components"

// The main window. It tells the map handler when it is complete, keeps its
// geometry in the settings, holds the map ("mapRoot"), and covers itself
// with the progress overlay while a long operation runs.
Window {
    id: mainWindow

    title: "Ombrelin"
    color: GlobalAppStyle.backgroundColor
    visible: false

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
    }

    onClosing: storeGeometry()

    Component.onCompleted: {
        GlobalMapHandler.uiIsInitialized()
        restoreGeometry()
    }
}
