import QtQuick 2.12
import QtQuick.Controls 2.12

// A scrolling column of settings controls.
Flickable {
    id: view

    default property alias controls: column.data

    contentHeight: column.height + 30
    clip: true
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: column
        x: 15
        y: 15
        width: view.width - 30
        spacing: 8
    }
}
