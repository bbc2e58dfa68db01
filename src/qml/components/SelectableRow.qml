import QtQuick 2.12

// A row of a list that has a selected row: striped, and filled with the
// colour style's own colour while it is the selected one, which stands out
// from the stripes in the light and in the dark style. The row's texts take
// its colours, so that they read on either ground.
Rectangle {
    // The row's place in the list: the delegate's index.
    property int rowIndex: -1
    property bool selected: false
    readonly property color textColor: selected ? GlobalAppStyle.selectedTextColor : GlobalAppStyle.textColor
    readonly property color detailColor: selected ? GlobalAppStyle.selectedTextColor : GlobalAppStyle.darkFrameColor
    readonly property color markColor: selected ? GlobalAppStyle.selectedTextColor : GlobalAppStyle.styleColor

    color: selected ? GlobalAppStyle.styleColor
         : rowIndex % 2 ? GlobalAppStyle.flatFrameColor : GlobalAppStyle.backgroundColor
}
