import QtQuick 2.12
import QtQuick.Controls 2.12

// A labelled row of colour swatches bound to one colour setting (an ARGB
// number), named by `setting`; the chosen colour is framed.
Column {
    id: control

    property string setting
    property alias text: label.text
    readonly property var colours: ["#ff0000ff", "#ffff0000", "#ff00ff00", "#ffff8c00", "#ff9400d3",
                                    "#ff00bcd4", "#ffffeb3b", "#ff000000"]

    width: parent ? parent.width : implicitWidth
    spacing: 4

    Label {
        id: label
        textFormat: Text.PlainText
    }
    Row {
        spacing: 6
        Repeater {
            model: control.colours
            delegate: Rectangle {
                readonly property double value: GlobalMapHandler.getIntFromColorString(modelData)
                objectName: control.objectName + "Swatch"
                width: 32
                height: 32
                radius: 4
                color: modelData
                border.width: GlobalSettings[control.setting] === value ? 3 : 1
                border.color: GlobalSettings[control.setting] === value ? GlobalAppStyle.styleColor
                                                                        : GlobalAppStyle.darkFrameColor
                MouseArea {
                    anchors.fill: parent
                    onClicked: GlobalSettings[control.setting] = parent.value
                }
            }
        }
    }
}
