import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Window 2.12

// The list of a library (maps, styles or overlays) whose model is the
// library's list manager. The list's current row is the library's selected
// row (its selectedIndex): shown highlighted by the rows (LibraryRow) and
// kept in view. A click on a row, Home, End, Page Up and Page Down (ten rows
// a step, counted from the top row while none is selected) select another row.
ListView {
    id: list

    // Selects @p row, kept within the list; nothing in an empty list.
    function select(row) {
        if (count === 0)
            return
        model.selectedIndex = Math.max(0, Math.min(count - 1, row))
    }

    function followSelection() {
        currentIndex = Qt.binding(function () { return list.model.selectedIndex })
    }

    clip: true
    focus: true
    // The arrow keys would move the view's current row away from the library's selection.
    keyNavigationEnabled: false
    // Rows draw their own highlight over their stripes.
    highlightFollowsCurrentItem: false
    currentIndex: model.selectedIndex
    ScrollBar.vertical: ScrollBar {}

    // Rows inserted above the current one move the view's current row by
    // itself, while the library's selection stays where it was: the view
    // follows the library again.
    onCurrentIndexChanged: {
        if (currentIndex !== model.selectedIndex)
            Qt.callLater(list.followSelection)
        else if (currentIndex >= 0)
            positionViewAtIndex(currentIndex, ListView.Contain)
    }

    Keys.onPressed: {
        switch (event.key) {
        case Qt.Key_Home: select(0); break
        case Qt.Key_End: select(count - 1); break
        case Qt.Key_PageUp: select(Math.max(0, model.selectedIndex) - 10); break
        case Qt.Key_PageDown: select(Math.max(0, model.selectedIndex) + 10); break
        default: return
        }
        event.accepted = true
    }

    // Takes the keys when nothing else holds them.
    function takeKeys() {
        var window = list.Window.window
        if (window && list.visible && list.enabled
                && (window.activeFocusItem === null || window.activeFocusItem === window.contentItem))
            list.forceActiveFocus()
    }

    // The keys reach the list as soon as it shows.
    Component.onCompleted: Qt.callLater(list.forceActiveFocus)

    // A row's menu or a question (the deletion's), closing, hands the focus
    // to the window's root, and so does a long operation of the library,
    // which disables the list while it runs: the list takes the focus back,
    // so that the keys keep reaching it.
    onEnabledChanged: Qt.callLater(list.takeKeys)
    Connections {
        target: list.Window.window
        function onActiveFocusItemChanged() {
            list.takeKeys()
        }
    }
}
