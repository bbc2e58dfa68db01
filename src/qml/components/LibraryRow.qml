import QtQuick 2.12

// A row of a LibraryList: striped, and highlighted while it is the
// library's selected row. A click on the row (not on its buttons) selects it
// and hands the keys to the list. The row's texts take its colours.
Rectangle {
    id: row

    // The row's place in the list: the delegate's index.
    property int rowIndex: -1
    readonly property var list: ListView.view
    readonly property bool selected: list !== null && list.model.selectedIndex === rowIndex
    readonly property color textColor: selected ? GlobalAppStyle.selectedTextColor : GlobalAppStyle.textColor
    readonly property color detailColor: selected ? GlobalAppStyle.selectedTextColor : GlobalAppStyle.darkFrameColor
    readonly property color markColor: selected ? GlobalAppStyle.selectedTextColor : GlobalAppStyle.styleColor

    width: list ? list.width : 0
    height: 64
    color: selected ? GlobalAppStyle.styleColor
         : rowIndex % 2 ? GlobalAppStyle.flatFrameColor : GlobalAppStyle.backgroundColor

    MouseArea {
        anchors.fill: parent
        onClicked: {
            row.list.select(row.rowIndex)
            row.list.forceActiveFocus()
        }
    }
}
