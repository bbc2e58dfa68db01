import QtQuick 2.12

// A row of a LibraryList, highlighted while it is the library's selected
// row. A click on the row (not on its buttons) selects it and hands the keys
// to the list.
SelectableRow {
    id: row

    readonly property var list: ListView.view

    selected: list !== null && list.model.selectedIndex === rowIndex
    width: list ? list.width : 0
    height: 64

    MouseArea {
        anchors.fill: parent
        onClicked: {
            row.list.select(row.rowIndex)
            row.list.forceActiveFocus()
        }
    }
}
