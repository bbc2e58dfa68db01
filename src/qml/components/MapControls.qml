import QtQuick 2.12
import QtSensors 5.12
import "../fontawesome/Glyphs.js" as Glyphs

// The controls over the map: the centre cross with the measured distance,
// the trip computer, the status symbols, the position and the scale bar,
// the compass button, the row of buttons at the bottom and the list of the
// drawn points.
Item {
    id: controls

    // The map layers with their items.
    property Item mainMap: null
    property QtObject measurement: null
    property QtObject recording: null
    property QtObject trackDrawing: null
    property QtObject routeDrawing: null
    property QtObject waypoints: null
    // Opacity of the controls that fade out when the map is left alone.
    property real controlsOpacity: 1

    // While on, the map turns with the compass.
    readonly property alias compassMode: compassButton.checked
    property alias drawingPointsShown: drawingPointsButton.checked
    // How far the row of buttons reaches up from the bottom.
    readonly property real bottomSpace: controlRow.anchors.bottomMargin + controlRow.height

    readonly property var map: mainMap ? mainMap.mapItem : null
    readonly property bool trackDrawingEnabled: trackDrawing !== null && trackDrawing.trackDrawingEnabled
    readonly property bool routeDrawingEnabled: routeDrawing !== null && routeDrawing.routeDrawingEnabled
    readonly property var drawingTrack: trackDrawing ? trackDrawing.drawingTrack : null

    Compass {
        id: compass
        active: compassButton.checked && GlobalMapHandler.appIsInForeground
        onReadingChanged: {
            compassButton.compassRotation = 360 - reading.azimuth
            controls.map.bearing = reading.azimuth
        }
    }

    Item {
        id: centerCross
        objectName: "centerCross"
        visible: GlobalSettings.showCenterCross || controls.measurement.measuring
        width: 40
        height: 40
        // The middle of the map, which lies half a toolbar above the middle of this area.
        x: (controls.width - width) / 2
        y: (controls.height - height - controls.anchors.topMargin) / 2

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
        visible: controls.measurement.measuring
        width: 100
        height: 20
        anchors.horizontalCenter: centerCross.horizontalCenter
        anchors.bottom: centerCross.top
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: (controls.measurement.measuredDistance < 0
               ? "-" : MapUnitsHandler.getStringForDistance(Math.floor(controls.measurement.measuredDistance)))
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
        opacity: controls.controlsOpacity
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
            text: GlobalSettings.interfaceNotation.coordinate(controls.map.center.latitude, controls.map.center.longitude, 3)
                  + " (" + Math.round(controls.map.zoomLevel) + ")"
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
                controls.map.bearing = 0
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
                     && !(controls.trackDrawingEnabled && controls.drawingTrack && controls.drawingTrack.isTransient)
            glyph: Glyphs.mapMarker
            onClicked: controls.waypoints.addWaypointAt(LocationManager.isRecording || LocationManager.isTracking
                                                        ? LocationManager.lastPosition : controls.map.center)
        }
        GlyphButton {
            objectName: "recordButton"
            visible: !controls.trackDrawingEnabled && !controls.routeDrawingEnabled
            checked: LocationManager.isRecording || controls.recording.asking
            glyph: checked ? Glyphs.square : Glyphs.circle
            onClicked: {
                if (LocationManager.isRecording)
                    GlobalMapHandler.stopRecording()
                else if (!controls.recording.asking)
                    controls.recording.start()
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
                    controls.mainMap.followView(LocationManager.lastPosition)
                }
            }
        }
        GlyphButton {
            objectName: "zoomInButton"
            visible: GlobalSettings.zoomButtonsVisible
            glyph: Glyphs.plusCircle
            onClicked: controls.mainMap.moveView(controls.map.center, Math.floor(controls.map.zoomLevel) + 1)
        }
        GlyphButton {
            objectName: "zoomOutButton"
            visible: GlobalSettings.zoomButtonsVisible
            glyph: Glyphs.minusCircle
            onClicked: controls.mainMap.moveView(controls.map.center, Math.floor(controls.map.zoomLevel) - 1)
        }
        GlyphButton {
            objectName: "drawingUndoButton"
            visible: controls.trackDrawingEnabled
            glyph: Glyphs.undo
            onClicked: controls.trackDrawing.removeLastPoint()
        }
        GlyphButton {
            objectName: "drawingFinishButton"
            visible: controls.trackDrawingEnabled || controls.routeDrawingEnabled
            glyph: Glyphs.check
            onClicked: {
                if (controls.routeDrawingEnabled)
                    controls.routeDrawing.finish()
                else
                    controls.trackDrawing.finish()
            }
        }
        GlyphButton {
            id: drawingPointsButton
            objectName: "drawingPointsButton"
            visible: controls.trackDrawingEnabled
            checkable: true
            glyph: Glyphs.list
        }
        GlyphButton {
            objectName: "cancelDrawingButton"
            visible: controls.routeDrawingEnabled
                     || (controls.trackDrawingEnabled && controls.drawingTrack !== null && controls.drawingTrack.isTransient)
            glyph: Glyphs.times
            onClicked: controls.routeDrawing.cancel()
        }
    }

    DrawingPointsList {
        objectName: "drawingPointsList"
        visible: controls.trackDrawingEnabled && drawingPointsButton.checked
        track: controls.drawingTrack
        width: Math.min(300, controls.width / 2)
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 80
    }
}
