import QtQuick 2.12
import QtQuick.Window 2.12

// The frame of a dialog inside the window: a dimmed cover that keeps input
// from the window below and a box in its middle holding the dialog's column.
// A closed dialog keeps no keys: a hidden button would hold them, and the
// list or map below would never get them back.
Rectangle {
    id: frame

    default property alias content: column.data
    property alias title: titleText.text

    // Hands the keys back to the window, where the list or map below takes them.
    function giveUpKeys() {
        var window = frame.Window.window
        for (var holder = window ? window.activeFocusItem : null; holder; holder = holder.parent) {
            if (holder === frame) {
                window.activeFocusItem.focus = false
                return
            }
        }
    }

    visible: false
    color: "#80000000"
    onVisibleChanged: {
        if (!visible)
            giveUpKeys()
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width * 0.9, 500)
        height: column.height + 40
        radius: 4
        color: GlobalAppStyle.backgroundColor
        border.color: GlobalAppStyle.mediumFrameColor

        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 40
            spacing: 15

            Text {
                id: titleText
                textFormat: Text.PlainText
                width: parent.width
                maximumLineCount: 3
                elide: Text.ElideRight
                font.bold: true
                font.pixelSize: 18
                wrapMode: Text.Wrap
                color: GlobalAppStyle.textColor
            }
        }
    }
}
