import QtQuick 2.12

// The trip computer over the map: six cells, each a figure of the current
// track with its name and unit, in the order the settings give.
Rectangle {
    id: panel
    objectName: "tripComputerPanel"

    // Wide enough for the longest name with its unit ("Trittfrequenz (1/min)").
    readonly property int cellWidth: 130

    width: grid.width + 10
    height: grid.height + 10
    radius: 5
    color: GlobalAppStyle.backgroundColor
    opacity: 0.9
    border.color: GlobalAppStyle.mediumFrameColor

    Grid {
        id: grid
        anchors.centerIn: parent
        columns: 3
        spacing: 4

        Repeater {
            model: 6
            delegate: Column {
                objectName: "tripComputerCell"
                readonly property var field: index < TripComputerObject.count ? TripComputerObject.get(index) : null
                visible: field !== null && field.visible
                width: panel.cellWidth

                Text {
                    textFormat: Text.PlainText
                    objectName: "tripComputerHeader"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: field ? field.header : ""
                    font.pixelSize: 11
                    elide: Text.ElideRight
                    color: GlobalAppStyle.darkFrameColor
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "tripComputerValue"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: field ? field.value : ""
                    font.pixelSize: 20
                    font.bold: true
                    color: GlobalAppStyle.textColor
                }
            }
        }
    }
}
