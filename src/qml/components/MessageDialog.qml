import QtQuick 2.12
import QtQuick.Controls 2.12

// A message inside the window: a title, a text, an accept button ("Ok"
// unless told otherwise) and, when it has a text, a reject button. An
// optional handler object's acceptedHandlerFnc() runs when the message is
// accepted; the handler is forgotten after accept or reject. A long text
// scrolls inside the box, which stays within the window with its buttons.
ModalFrame {
    id: dialog

    property alias text: messageText.text
    // The longest text shown: texts of servers and files can be of any length.
    readonly property int maximumLength: 4000
    property string acceptText: ""
    property string rejectText: ""
    property var handler: null

    function open(title, text, acceptText, rejectText, handler) {
        dialog.title = title
        dialog.text = text && text.length > maximumLength ? text.substring(0, maximumLength - 1) + "\u2026" : text
        messageView.contentY = 0
        dialog.acceptText = acceptText || ""
        dialog.rejectText = rejectText || ""
        dialog.handler = handler || null
        visible = true
        acceptButton.forceActiveFocus()
    }

    function accept() {
        var acceptedHandler = handler
        handler = null
        visible = false
        if (acceptedHandler && typeof acceptedHandler.acceptedHandlerFnc === "function")
            acceptedHandler.acceptedHandlerFnc()
    }

    function reject() {
        handler = null
        visible = false
    }

    Flickable {
        id: messageView
        objectName: "messageView"
        width: parent.width
        height: Math.min(messageText.implicitHeight, dialog.height * 0.6)
        contentHeight: messageText.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: messageView.contentHeight > messageView.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        Text {
            id: messageText
            // Messages carry texts of servers (place names, service errors): never markup.
            textFormat: Text.PlainText
            width: messageView.width
            // Room for the scroll bar of a long text.
            rightPadding: 10
            wrapMode: Text.Wrap
            color: GlobalAppStyle.textColor
        }
    }

    Row {
        anchors.right: parent.right
        spacing: 10

        Button {
            objectName: "messageRejectButton"
            visible: dialog.rejectText !== ""
            text: dialog.rejectText
            onClicked: dialog.reject()
        }
        Button {
            id: acceptButton
            objectName: "messageAcceptButton"
            text: dialog.acceptText !== "" ? dialog.acceptText : qsTr("Ok") + GlobalSettings.emptyString
            onClicked: dialog.accept()
            Keys.onReturnPressed: dialog.accept()
        }
    }
}
