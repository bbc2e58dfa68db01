import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Window 2.12

// The window's messages and questions, one at a time: a title, a text, an
// accept button ("Ok" unless told otherwise) and, when it has a text, a
// reject button. A question's handler object's acceptedHandlerFnc() runs when
// it is accepted; the handler is forgotten after accept or reject. A long
// text scrolls inside the box, which stays within the window with its buttons.
// The interface asks its questions through ask(), whose answer acts from here.
//
// Messages come from anywhere at any time (imports ending one after the
// other, downloads, services), also while a question waits for its answer:
// show() never replaces what shows. What arrives meanwhile waits and shows
// after it, in arrival order, and accept() and reject() answer only the one
// shown.
//
// The keys go to the shown one's button, so that Return answers it, and
// once the last one is answered back to what had them before the first
// showed (the field or button of an editor that stays open), while that is
// still shown; else to the window, as any closed dialog leaves them.
ModalFrame {
    id: dialog

    property alias text: messageText.text
    // The longest text shown: texts of servers and files can be of any length.
    readonly property int maximumLength: 4000
    property string acceptText: ""
    property string rejectText: ""
    property var handler: null
    // The messages and questions that arrived while another showed, oldest first.
    property var waiting: []
    readonly property int waitingCount: waiting.length
    // What had the keys before the first of them showed.
    property Item keysBefore: null

    // Shows the message, or the question when it has a @p handler, now when
    // nothing shows, else after all that arrived before it.
    function show(title, text, acceptText, rejectText, handler) {
        var message = {
            "title": title || "",
            "text": shortened(text || ""),
            "acceptText": acceptText || "",
            "rejectText": rejectText || "",
            "handler": handler || null
        }
        if (!visible) {
            var window = dialog.Window.window
            keysBefore = window ? window.activeFocusItem : null
            present(message)
        } else if (!repeatsTheLast(message))
            waiting = waiting.concat([message])
    }

    // Shows @p question, whose answer acts from here, the window's own dialog,
    // whatever became meanwhile of what asked it: the list under a row's
    // question changes (files handed over, imports and downloads ending), its
    // row goes or comes back as another item's, and what was made in the
    // row's context (a function, a handler) goes with it, so an answer left
    // to it would do nothing. @p question holds:
    // - "title", "text", and the texts of its buttons, "acceptText" and
    //   "rejectText" (a message has neither and only "Ok");
    // - what the acceptance does: the method named "method" of "target", an
    //   object that outlives the question (the map handler, a list), with the
    //   arguments "args";
    // - for a question about an item of a list: the "item" itself, never its
    //   row, its "list" and its "name" as the question shows it. Accepted,
    //   the method runs with "args", [item] when it has none, while the item
    //   is still in its list; an item gone meanwhile is not acted on, and the
    //   answer tells so, naming it.
    function ask(question) {
        var handler = question.target ? {"acceptedHandlerFnc": function () { dialog.act(question) }} : null
        show(question.title, question.text, question.acceptText, question.rejectText, handler)
    }

    // Carries out the accepted @p question (see ask()).
    function act(question) {
        var aboutItem = question.item !== undefined
        if (aboutItem && !(question.item && question.list && question.list.contains(question.item))) {
            show(question.title, qsTr("\"%1\" is gone meanwhile: nothing was done.").arg(question.name)
                 + GlobalSettings.emptyString)
            return
        }
        var args = question.args !== undefined ? question.args : aboutItem ? [question.item] : []
        question.target[question.method].apply(question.target, args)
    }

    function accept() {
        if (!visible)
            return
        var acceptedHandler = handler
        // What the handler says in turn comes after those that waited.
        showNext()
        if (acceptedHandler && typeof acceptedHandler.acceptedHandlerFnc === "function")
            acceptedHandler.acceptedHandlerFnc()
    }

    function reject() {
        if (visible)
            showNext()
    }

    // A longer text keeps its start and its end, an ellipsis between: a
    // message ends with why (the reason of a refusal), which no cut may take.
    // Neither part splits a character written with two UTF-16 units.
    function shortened(text) {
        if (text.length <= maximumLength)
            return text
        var endLength = Math.floor(maximumLength / 4)
        var startLength = maximumLength - endLength - 1
        var lastOfStart = text.charCodeAt(startLength - 1)
        if (lastOfStart >= 0xD800 && lastOfStart <= 0xDBFF)
            --startLength
        var endStart = text.length - endLength
        var firstOfEnd = text.charCodeAt(endStart)
        if (firstOfEnd >= 0xDC00 && firstOfEnd <= 0xDFFF)
            ++endStart
        return text.substring(0, startLength) + "\u2026" + text.substring(endStart)
    }

    // Whether @p message says only what the one before it, shown or waiting,
    // says: the same texts, and neither a question. Such a repeat shows once.
    function repeatsTheLast(message) {
        var last = waiting.length > 0 ? waiting[waiting.length - 1]
                                       : {"title": dialog.title, "text": dialog.text, "acceptText": acceptText,
                                          "rejectText": rejectText, "handler": handler}
        return !message.handler && !last.handler && message.title === last.title && message.text === last.text
                && message.acceptText === last.acceptText && message.rejectText === last.rejectText
    }

    function present(message) {
        dialog.title = message.title
        dialog.text = message.text
        messageView.contentY = 0
        dialog.acceptText = message.acceptText
        dialog.rejectText = message.rejectText
        dialog.handler = message.handler
        visible = true
        acceptButton.forceActiveFocus()
    }

    // A held key answers the one shown, not those waiting behind it: the
    // keyboard's repetitions (of Space, also as releases) are kept from the buttons.
    function keepRepetition(event) {
        if (event.isAutoRepeat)
            event.accepted = true
    }

    // The answered one goes: the next waiting one shows, or the dialog closes.
    // The next one shows as a dialog of its own, the answered one closed
    // first: a press meant for the answered one (the second of a double
    // click) is not taken by the next one's button in the same place.
    function showNext() {
        handler = null
        visible = false
        if (waiting.length === 0) {
            giveBackKeys()
            return
        }
        var next = waiting[0]
        waiting = waiting.slice(1)
        present(next)
    }

    function giveBackKeys() {
        var holder = keysBefore
        keysBefore = null
        // Not an item that went away or hides meanwhile: a hidden one would hold the keys unseen.
        if (holder && holder.visible && holder.enabled)
            holder.forceActiveFocus()
    }

    Flickable {
        id: messageView
        objectName: "messageView"
        width: parent.width
        height: Math.min(messageText.implicitHeight, dialog.height * 0.6)
        contentHeight: messageText.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Read from the text alone: the view's two heights follow a new text one after the
        // other, and a bar shown in between would linger over a text that fits.
        ScrollBar.vertical: ScrollBar {
            policy: messageText.implicitHeight > dialog.height * 0.6 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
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
            Keys.onPressed: dialog.keepRepetition(event)
            Keys.onReleased: dialog.keepRepetition(event)
        }
        Button {
            id: acceptButton
            objectName: "messageAcceptButton"
            text: dialog.acceptText !== "" ? dialog.acceptText : qsTr("Ok") + GlobalSettings.emptyString
            onClicked: dialog.accept()
            Keys.onReturnPressed: {
                if (!event.isAutoRepeat)
                    dialog.accept()
            }
            Keys.onPressed: dialog.keepRepetition(event)
            Keys.onReleased: dialog.keepRepetition(event)
        }
    }
}
