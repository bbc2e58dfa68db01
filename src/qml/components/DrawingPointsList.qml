import QtQuick 2.12
import QtQuick.Controls 2.12

// The points of the track being drawn ("drawingTrackPoints"), each with a
// check box and its position. The current row is the selected point: it
// follows the map handler and, when the user moves it, selects that point.
// A click or the space key toggles a row's check box; Delete removes the
// current point, "Delete selected" the checked ones.
Rectangle {
    id: panel

    property var track: null
    // The next press of "(Un)Check" checks every point, the one after unchecks them.
    property bool checkAllNext: true

    function setAllChecked(checked) {
        for (var row = 0; row < drawingTrackPoints.count; ++row)
            drawingTrackPoints.get(row).checked = checked
    }

    function toggle(row) {
        var point = drawingTrackPoints.get(row)
        if (point)
            point.checked = !point.checked
    }

    color: GlobalAppStyle.backgroundColor
    border.color: GlobalAppStyle.mediumFrameColor

    onVisibleChanged: {
        if (visible)
            list.forceActiveFocus()
    }

    ListView {
        id: list
        objectName: "drawingPointsView"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.margins: 5
        clip: true
        model: drawingTrackPoints
        highlightMoveDuration: 0
        highlight: Rectangle { color: GlobalAppStyle.hoveredColor }
        ScrollBar.vertical: ScrollBar {}

        // The user chose @p row: it becomes the selected point. Only choices
        // of the user go to the map handler; the rows the view moves by
        // itself while the handler edits the list do not.
        function select(row) {
            if (count === 0)
                return
            currentIndex = Math.max(0, Math.min(count - 1, row))
            GlobalMapHandler.changeDrawingSelectedTrackPoint(panel.track, currentIndex)
        }

        Keys.onPressed: {
            switch (event.key) {
            case Qt.Key_End: select(count - 1); break
            case Qt.Key_Home: select(0); break
            case Qt.Key_PageDown: select(currentIndex + 10); break
            case Qt.Key_PageUp: select(currentIndex - 10); break
            case Qt.Key_Delete: GlobalMapHandler.deleteDrawingPointAtIndex(panel.track, currentIndex); break
            case Qt.Key_Space: panel.toggle(currentIndex); break
            default: return
            }
            event.accepted = true
        }

        delegate: Item {
            objectName: "drawingPointRow"
            width: list.width
            height: 36

            CheckBox {
                id: checkBox
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                checked: model.checked
                focusPolicy: Qt.NoFocus
                onToggled: model.qtObject.checked = checked
            }
            Text {
                textFormat: Text.PlainText
                anchors.left: checkBox.right
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                // A removed row's delegate outlives its data for a moment.
                text: model.coordinate ? GlobalSettings.interfaceNotation.coordinate(model.coordinate.latitude,
                                                                                      model.coordinate.longitude, 2)
                                       : ""
                color: GlobalAppStyle.textColor
                elide: Text.ElideRight
            }
            MouseArea {
                anchors.fill: parent
                anchors.leftMargin: checkBox.width
                onClicked: {
                    list.select(index)
                    panel.toggle(index)
                    list.forceActiveFocus()
                }
            }
        }
    }

    Row {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 5
        spacing: 5

        Button {
            objectName: "checkAllPointsButton"
            text: qsTr("(Un)Check") + GlobalSettings.emptyString
            onClicked: {
                panel.setAllChecked(panel.checkAllNext)
                panel.checkAllNext = !panel.checkAllNext
            }
        }
        Button {
            objectName: "deleteCheckedPointsButton"
            text: qsTr("Delete selected") + GlobalSettings.emptyString
            onClicked: GlobalMapHandler.deleteSelectedDrawingPoints(panel.track)
        }
    }

    Connections {
        target: GlobalMapHandler
        function onSelectedDrawingTrackPointChanged(index) {
            list.currentIndex = index
        }
    }
}
