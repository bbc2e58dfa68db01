import QtQuick 2.12
import QtQuick.Controls 2.12

// A message inside the window: a title, a text, an accept button ("Ok"
// unless told otherwise) and, when it has a text, a reject button. An
// optional handler object's acceptedHandlerFnc() runs when the message is
// accepted; the handler is forgotten after accept or reject.
ModalFrame {
    id: dialog

    property alias text: messageText.text
    property string acceptText: ""
    property string rejectText: ""
    property var handler: null

    function open(title, text, acceptText, rejectText, handler) {
        dialog.title = title
        dialog.text = text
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

    Text {
        id: messageText
        // Messages carry texts of servers (place names, service errors): never markup.
        textFormat: Text.PlainText
        width: parent.width
        wrapMode: Text.Wrap
        color: GlobalAppStyle.textColor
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
