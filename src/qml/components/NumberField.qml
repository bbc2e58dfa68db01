import QtQuick 2.12
import QtQuick.Controls 2.12
import "NumberText.js" as NumberText

// The text field of a number typed without buttons (a position, an altitude,
// a filter's bound): whole, or with up to `decimals` decimals, shown and read
// in the interface language's notation (NumberText). It shows `value` to the
// precision it holds, up to `decimals`. `number` is what the field holds:
// `value` itself while the text is the one shown, so that a value shown
// rounded is kept exactly, else the typed number. A text that is no number,
// or one outside `from` to `to`, is framed in the style's colour of invalid
// input and leaves `acceptable` false: the page offers no Save or Apply for it.
TextField {
    id: field

    property real value: NaN
    property real from: -Number.MAX_VALUE
    property real to: Number.MAX_VALUE
    property int decimals: 0

    readonly property var numberLocale: GlobalSettings.interfaceNotation.locale
    readonly property string shownText: NumberText.format(value, numberLocale, 0, decimals)
    readonly property bool edited: text !== shownText
    readonly property real number: edited ? NumberText.parse(text, numberLocale, decimals) : value
    readonly property bool acceptable: number >= from && number <= to

    // Shows `value` again, whatever was typed.
    function reset() {
        text = Qt.binding(function () { return field.shownText })
    }

    // Typing keeps the binding: a new value or language shows anew.
    text: shownText
    selectByMouse: true
    inputMethodHints: Qt.ImhFormattedNumbersOnly

    InvalidFrame {
        visible: !field.acceptable
    }
}
