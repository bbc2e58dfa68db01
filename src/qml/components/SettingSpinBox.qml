import QtQuick 2.12
import QtQuick.Controls 2.12

// A labelled spin box bound to one number setting, named by `setting`. With
// `decimals` above 0 the setting is a real number shown with that many
// decimals; the box itself counts in steps of 10^-decimals. Numbers are shown
// and typed in the interface language's notation ("2.5", German "2,5").
// edited() follows each change the user makes, once the setting holds it.
Column {
    id: control

    property string setting
    property alias text: label.text
    property real from: 0
    property real to: 99
    property real stepSize: 1
    property int decimals: 0
    readonly property real unit: Math.pow(10, decimals)

    signal edited()

    width: parent ? parent.width : implicitWidth
    spacing: 4

    Label { id: label; textFormat: Text.PlainText }
    SpinBox {
        id: box
        objectName: control.objectName + "Box"
        editable: true
        from: Math.round(control.from * control.unit)
        to: Math.round(control.to * control.unit)
        stepSize: Math.round(control.stepSize * control.unit)
        value: Math.round(GlobalSettings[control.setting] * control.unit)
        // The language shown, not the system's: an automatic choice whose
        // system language has no catalogue shows English.
        locale: Qt.locale((GlobalSettings.userSelectedLanguage || GlobalSettings.preferedLanguage)
                          + GlobalSettings.emptyString)
        // The box counts in integers, but the text is the setting itself: a
        // whole-number check would refuse the decimal separator. No upper
        // bound: a number too large is typed in full and the box clamps it.
        validator: DoubleValidator {
            locale: box.locale.name
            bottom: Math.min(0, control.from, control.to)
            decimals: control.decimals
            notation: DoubleValidator.StandardNotation
        }
        textFromValue: function(value, locale) {
            return Number(value / control.unit).toLocaleString(locale, 'f', control.decimals)
        }
        // A text that is no number yet (empty, a lone separator) keeps the value.
        valueFromText: function(text, locale) {
            try {
                return Math.round(Number.fromLocaleString(locale, text) * control.unit)
            } catch (notANumber) {
                return box.value
            }
        }
        onValueModified: {
            GlobalSettings[control.setting] = value / control.unit
            control.edited()
        }
    }
}
