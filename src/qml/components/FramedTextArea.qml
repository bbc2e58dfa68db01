import QtQuick 2.12
import QtQuick.Controls 2.12

// A text area framed as the text fields are, so that it shows where to type:
// the default text area draws no background at all.
TextArea {
    id: area

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 80
        color: area.palette.base
        border.color: area.activeFocus ? area.palette.highlight : area.palette.mid
    }
}
