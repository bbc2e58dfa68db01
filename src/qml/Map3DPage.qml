import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "components"

// The 3D view: the picture of the main map draped over the heights of its
// region. Dragging turns the view, the wheel moves along it, double clicks
// and the plus key move forwards, the arrow keys turn.
PageBase {
    id: page

    title: qsTr("3D view") + GlobalSettings.emptyString

    // The progress overlay's operation while the heights are calculated; 0 for none.
    property int heightProgress: 0

    function handleItemLoaded() {
        GlobalMapHandler.takeScreenshotFor3DMap()
    }

    // The calculation's operation ends with the page, also while it runs.
    Component.onDestruction: {
        if (heightProgress !== 0)
            GlobalMapHandler.endProgress(heightProgress)
    }

    Connections {
        target: GlobalMapHandler
        function onScreenshotFor3DMap(image) {
            if (page.heightProgress === 0)
                page.heightProgress = GlobalMapHandler.beginProgress(qsTr("Calculating height data...") + GlobalSettings.emptyString)
            map3d.mapImage = image
            map3d.loadHeightData(GlobalMapHandler.viewBox(page.mainWindow.mapItem.visibleRegion))
        }
    }

    // What the view lacks: the missing height files, or all of them, in which
    // case the flat ground is not shown at all.
    property string heightMessage: ""

    Map3DObject {
        id: map3d
        objectName: "map3d"
        anchors.fill: parent
        focus: true
        visible: heightDataFound
        gridResolution: GlobalSettings.map3dGridResolution
        heightScaleFactor: GlobalSettings.map3dAltitudeScaleFactor

        onHeightDataLoaded: {
            GlobalMapHandler.endProgress(page.heightProgress)
            page.heightProgress = 0
            // The keys go to the view as soon as it shows: the page was
            // disabled while the heights were calculated, which took them away.
            forceActiveFocus()
            // A wide region lacks many files: the first few stand for them.
            var files = missingHeightFileNames
            // Without a missing file to name, the message says why there is no view (an area too wide).
            if (!heightDataFound && missingHeightFiles.length === 0)
                page.heightMessage = message
            else if (!heightDataFound)
                page.heightMessage = qsTr("No height data for this region. The 3D view needs the height files %1: download them on the elevation data page.").arg(files)
            else if (message !== "")
                page.heightMessage = message + (files !== "" ? " (" + files + ")" : "")
            else
                page.heightMessage = ""
            update()
        }

        Keys.onPressed: {
            if (event.key === Qt.Key_Plus)
                mouseWheel(-1, -1, 1)
            else if (event.key === Qt.Key_Minus)
                mouseWheel(-1, -1, -1)
            else if (event.key === Qt.Key_Up)
                changeVerticalAngle(-1)
            else if (event.key === Qt.Key_Down)
                changeVerticalAngle(1)
            else if (event.key === Qt.Key_Left)
                changeHorizontalAngle(1)
            else if (event.key === Qt.Key_Right)
                changeHorizontalAngle(-1)
            else
                return
            event.accepted = true
        }

        PinchArea {
            anchors.fill: parent
            onPinchUpdated: map3d.mouseWheel(-1, -1, pinch.scale > 1 ? 1 : -1)

            MouseArea {
                objectName: "map3dMouseArea"
                anchors.fill: parent
                onPressed: {
                    // The keys come back to the view with a click into it.
                    map3d.forceActiveFocus()
                    map3d.mouseDown(mouse.x, mouse.y)
                }
                onReleased: map3d.mouseReleased(mouse.x, mouse.y)
                onCanceled: map3d.mouseReleased(-1, -1)
                onExited: map3d.mouseReleased(-1, -1)
                onMouseXChanged: map3d.mouseMoved(mouse.x, mouse.y)
                onMouseYChanged: map3d.mouseMoved(mouse.x, mouse.y)
                onWheel: map3d.mouseWheel(wheel.x, wheel.y, wheel.angleDelta.y)
                onDoubleClicked: map3d.mouseWheel(-1, -1, 1)
            }
        }
    }

    Label {
        objectName: "map3dMessage"
        visible: page.heightMessage !== ""
        // Over the view when it shows some heights; in its place when it has none.
        anchors.horizontalCenter: parent.horizontalCenter
        y: map3d.heightDataFound ? 8 : (parent.height - height) / 2
        width: parent.width * 0.8
        padding: 8
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: page.heightMessage
        color: GlobalAppStyle.textColor
        background: Rectangle {
            // See-through a little, so that the view shows under it.
            color: GlobalAppStyle.backgroundColor
            opacity: 0.88
            radius: 4
        }
    }
}
