import QtQuick 2.12
import QtQuick.Controls 2.12

// A list box whose entries are plain text, for names that come from files
// and servers: the entries of a plain ComboBox would read them as markup.
// An entry's text is its `textRole`, or what `textOf` gives for its row
// when the model has no role that holds it.
ComboBox {
    id: box

    // A function of a row giving the text of its entry; null: the text role.
    property var textOf: null

    delegate: ItemDelegate {
        id: entry
        width: parent ? parent.width : 0
        text: box.textOf ? box.textOf(index)
            : box.textRole ? (Array.isArray(box.model) ? modelData[box.textRole] : model[box.textRole]) : modelData
        font.weight: box.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: box.highlightedIndex === index
        hoverEnabled: box.hoverEnabled
        contentItem: Text {
            textFormat: Text.PlainText
            text: entry.text
            font: entry.font
            color: entry.palette.text
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }
}
