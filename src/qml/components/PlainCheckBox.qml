import QtQuick 2.12
import QtQuick.Controls 2.12

// A check box whose label is plain text, for names that come from files and
// servers: the label of a plain CheckBox would read them as markup.
CheckBox {
    id: box

    contentItem: Text {
        textFormat: Text.PlainText
        leftPadding: box.indicator && !box.mirrored ? box.indicator.width + box.spacing : 0
        rightPadding: box.indicator && box.mirrored ? box.indicator.width + box.spacing : 0
        text: box.text
        font: box.font
        color: box.palette.windowText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
