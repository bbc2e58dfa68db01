import QtQuick 2.12

// Covers the window while a long operation runs: the map handler's progress
// text under a busy indicator, on black at opacity 0.8. A click asks to
// cancel when the operation can be cancelled; every other input is kept
// from the window below.
Item {
    id: overlay

    visible: GlobalMapHandler.showProgressIndicator

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.8
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onClicked: {
            if (GlobalMapHandler.progressIndicatorCancelable)
                GlobalMapHandler.requestToCancelCurrentOperation()
        }
        onWheel: wheel.accepted = true
    }

    Column {
        anchors.centerIn: parent
        width: parent.width * 0.8
        spacing: 10

        // A white arc turning once a second: light on the dark cover.
        Canvas {
            id: busyIndicator
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            onPaint: {
                var context = getContext("2d")
                context.reset()
                context.lineWidth = 4
                context.strokeStyle = "white"
                context.beginPath()
                context.arc(width / 2, height / 2, width / 2 - 4, 0, 1.5 * Math.PI)
                context.stroke()
            }

            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                running: overlay.visible
            }
        }

        Text {
            objectName: "progressText"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "white"
            text: GlobalMapHandler.progressIndicatorText
        }
    }
}
