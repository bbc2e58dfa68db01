import QtQuick 2.12
import QtQuick.Controls 1.4

// A modal message inside the window: a title, a text and an Ok button.
Rectangle {
    id: dialog

    property alias title: titleText.text
    property alias text: messageText.text

    function open(title, text) {
        dialog.title = title
        dialog.text = text
        visible = true
        okButton.forceActiveFocus()
    }

    function close() {
        visible = false
    }

    visible: false
    color: "#80000000"

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width * 0.9, 500)
        height: content.height + 40
        radius: 4
        color: GlobalAppStyle.backgroundColor
        border.color: GlobalAppStyle.mediumFrameColor

        Column {
            id: content
            anchors.centerIn: parent
            width: parent.width - 40
            spacing: 15

            Text {
                id: titleText
                width: parent.width
                font.bold: true
                font.pixelSize: 18
                wrapMode: Text.Wrap
                color: GlobalAppStyle.textColor
            }

            Text {
                id: messageText
                width: parent.width
                // Messages carry texts of servers (place names, service errors): never markup.
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: GlobalAppStyle.textColor
            }

            Button {
                id: okButton
                anchors.right: parent.right
                text: qsTr("Ok") + GlobalSettings.emptyString
                onClicked: dialog.close()
                Keys.onReturnPressed: dialog.close()
            }
        }
    }
}
