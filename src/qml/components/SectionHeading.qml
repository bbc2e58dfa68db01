import QtQuick 2.12

// The heading over a run of rows of one section in a catalogue's list, in
// the colour style's text colour. The catalogue names its sections, so they
// are shown as plain text; an empty section (a search is on) takes no room.
Text {
    height: text === "" ? 0 : implicitHeight
    visible: text !== ""
    topPadding: 8
    textFormat: Text.PlainText
    font.bold: true
    font.pixelSize: 18
    color: GlobalAppStyle.textColor
}
