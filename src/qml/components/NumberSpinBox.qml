import QtQuick 2.12
import QtQuick.Controls 2.12
import "NumberText.js" as NumberText

// The spin box of every number a user sets with buttons or types: a whole
// number, or with `decimals` one counted in integer steps of 10^-decimals
// (`unit` of them make one). It shows and reads the number in the interface
// language's notation (NumberText). A typed text that is no number of the
// box (letters, another language's notation, more decimals than it has) is
// framed in the style's colour of invalid input while it stands, leaves `acceptable` false, and gives way to the
// value when it is committed; a number beyond the range is clamped to it.
SpinBox {
    id: box

    property int decimals: 0
    readonly property real unit: Math.pow(10, decimals)
    // Whether the text that stands in the box is a number of it; bound once
    // the box is complete, as its text input is made late.
    property bool acceptable: true

    editable: true
    // The language shown, not the system's: an automatic choice whose
    // system language has no catalogue shows English.
    locale: GlobalSettings.interfaceNotation.locale
    // Any text may stand in the box, marked when it is no number: a check
    // per key would drop the letters of "0x1F" and leave a number.
    validator: null
    textFromValue: function(value, locale) {
        return NumberText.format(value / box.unit, locale, box.decimals, box.decimals)
    }
    // A text that is no number keeps the value. The box takes a 32-bit
    // integer, which would wrap a larger number: clamped here already.
    valueFromText: function(text, locale) {
        var number = NumberText.parse(text, locale, box.decimals)
        if (isNaN(number))
            return box.value
        return Math.max(Math.min(box.from, box.to), Math.min(Math.max(box.from, box.to), Math.round(number * box.unit)))
    }

    Component.onCompleted: acceptable = Qt.binding(function () {
        return !isNaN(NumberText.parse(box.contentItem.text, box.locale, box.decimals))
    })

    // Over the text and the buttons, which cover the frame of the box.
    InvalidFrame {
        z: 10
        visible: !box.acceptable
    }
}
