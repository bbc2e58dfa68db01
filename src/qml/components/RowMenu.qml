import QtQuick 2.12

// The menu of a row of a list, opened at the pointer from the row (its "…"
// button, or the row itself). The list can change while the menu is open,
// with nothing the user does: a file handed over adds a row above, an import
// or a download ends, a row goes. Its row then moves away from under the
// menu, or the menu with its row, and a press aimed at one entry would run
// another, or run it for another row. So the menu closes as soon as the
// rows of its list change; the window's press guard keeps the press that
// was aimed at it from what lies there now.
PopupMenu {
    id: menu

    // The list whose row the menu belongs to.
    property ListView listView: null

    Connections {
        target: menu.opened && menu.listView ? menu.listView.model : null
        ignoreUnknownSignals: true
        function onRowsInserted() { menu.close() }
        function onRowsRemoved() { menu.close() }
        function onRowsMoved() { menu.close() }
        function onModelReset() { menu.close() }
        function onLayoutChanged() { menu.close() }
    }
}
