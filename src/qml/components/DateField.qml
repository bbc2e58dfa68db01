import QtQuick 2.12
import QtQuick.Controls 2.12

// The text field of a date a user types (a filter's bound), shown and read in
// the interface language's notation: its short date and time, or `format`
// (Qt's date letters) when one is given. `date` is what the text holds, an
// invalid Date while it holds none. Such a text is framed in the style's
// colour of invalid input while the field is `inUse`, and leaves `acceptable`
// false: the page offers no Apply for it.
TextField {
    id: field

    property var value: new Date(NaN)
    property string format: ""
    property bool inUse: true

    readonly property var date: format !== ""
                                ? Date.fromLocaleString(GlobalSettings.interfaceNotation.locale, text.trim(), format)
                                : GlobalSettings.interfaceNotation.readDateTime(text)
    readonly property bool acceptable: date instanceof Date && !isNaN(date.getTime())

    // Typing keeps the binding: a new value or language shows anew.
    text: format !== "" ? Qt.formatDate(value, format) : GlobalSettings.interfaceNotation.dateTime(value.getTime())
    selectByMouse: true

    InvalidFrame {
        visible: field.inUse && !field.acceptable
    }
}
