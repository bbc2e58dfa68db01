import QtQuick 2.12
import QtQuick.Controls 2.12

// A spin box for a number with `decimals` decimals: it counts in integer
// steps of 10^-decimals (`unit` of them make one), and shows and takes the
// number in the interface language's notation ("2.5", German "2,5").
SpinBox {
    id: box

    property int decimals: 0
    readonly property real unit: Math.pow(10, decimals)

    editable: true
    // The language shown, not the system's: an automatic choice whose
    // system language has no catalogue shows English.
    locale: Qt.locale(GlobalSettings.interfaceLocaleName)
    // The box counts in integers, but the text is the number itself: a
    // whole-number check would refuse the decimal separator. No upper
    // bound: a number too large is typed in full and the box clamps it.
    validator: DoubleValidator {
        locale: box.locale.name
        bottom: Math.min(0, box.from / box.unit, box.to / box.unit)
        decimals: box.decimals
        notation: DoubleValidator.StandardNotation
    }
    textFromValue: function(value, locale) {
        return Number(value / box.unit).toLocaleString(locale, 'f', box.decimals)
    }
    // A text that is no number yet (empty, a lone separator) keeps the value.
    valueFromText: function(text, locale) {
        var number = NaN
        try {
            number = Number.fromLocaleString(locale, text)
        } catch (notANumber) {
        }
        return isNaN(number) ? box.value : Math.round(number * box.unit)
    }
}
