import QtQuick 2.12
import QtQuick.Controls 2.12

// A round button showing one glyph of the icon font; checkable buttons show
// their checked state in the style colour.
RoundButton {
    id: button

    property alias glyph: button.text
    property int size: 40

    width: size
    height: size
    padding: 0
    font.family: "FontAwesome"
    font.pixelSize: size * 0.5
    focusPolicy: Qt.NoFocus

    background: Rectangle {
        radius: width / 2
        color: button.checked ? GlobalAppStyle.styleColor
                              : button.pressed ? GlobalAppStyle.hoveredColor : GlobalAppStyle.backgroundColor
        opacity: 0.85
        border.color: GlobalAppStyle.mediumFrameColor
    }
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: button.checked ? GlobalAppStyle.selectedTextColor : GlobalAppStyle.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
