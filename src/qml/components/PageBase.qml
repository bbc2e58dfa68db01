import QtQuick 2.12
import QtQuick.Controls 2.12
import "../fontawesome/Glyphs.js" as Glyphs

// A page of the window's page stack: a toolbar with a back button and the
// title over the page's content. When the page becomes the current one the
// window hands it its context and calls handleItemLoaded().
Rectangle {
    id: page

    // The context, handed over by the window.
    property var mainWindow: null
    property var stackView: null
    property var mapRoot: null
    // The sub-page to show first, and whether to close after save or cancel.
    property string initialPushPage: ""
    property bool requestCloseOnSaveOrCancel: false

    property string title: ""
    // Items at the right end of the toolbar.
    property alias toolbarItems: toolbarRow.data
    default property alias content: body.data

    // The dialogs open inside the page (an icon picker, say), the innermost last.
    property var openDialogs: []

    // Called by the window once the page is current.
    function handleItemLoaded() {}
    // The Back key: true when the page used it.
    function handleBackKey() { return false }

    // @p dialog, shown inside the page, is the innermost thing open until it closes.
    function dialogOpened(dialog) {
        openDialogs = openDialogs.filter(function (open) { return open !== dialog }).concat([dialog])
    }
    function dialogClosed(dialog) {
        openDialogs = openDialogs.filter(function (open) { return open !== dialog })
    }
    // The Back key closes the innermost dialog open inside the page, before the page itself uses it:
    // true when there was one.
    function rejectInnermostDialog() {
        if (openDialogs.length === 0)
            return false
        openDialogs[openDialogs.length - 1].reject()
        return true
    }

    function close() {
        if (stackView)
            stackView.pop()
    }

    color: GlobalAppStyle.backgroundColor
    enabled: !GlobalMapHandler.showProgressIndicator

    Rectangle {
        id: toolbar
        width: parent.width
        height: 50
        color: GlobalAppStyle.styleColor

        GlyphButton {
            id: backButton
            objectName: "pageBackButton"
            anchors.left: parent.left
            anchors.leftMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.chevronLeft
            onClicked: page.close()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "pageTitle"
            anchors.left: backButton.right
            anchors.leftMargin: 10
            anchors.right: toolbarRow.left
            anchors.verticalCenter: parent.verticalCenter
            text: page.title
            font.pixelSize: 20
            color: GlobalAppStyle.selectedTextColor
            elide: Text.ElideRight
        }
        Row {
            id: toolbarRow
            anchors.right: parent.right
            anchors.rightMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
        }
    }

    Item {
        id: body
        anchors.top: toolbar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
