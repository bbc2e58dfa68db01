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

    signal edited()

    width: parent ? parent.width : implicitWidth
    spacing: 4

    Label { id: label; textFormat: Text.PlainText }
    NumberSpinBox {
        id: box
        objectName: control.objectName + "Box"
        decimals: control.decimals
        from: Math.round(control.from * unit)
        to: Math.round(control.to * unit)
        stepSize: Math.round(control.stepSize * unit)
        value: Math.round(GlobalSettings[control.setting] * unit)
        onValueModified: {
            GlobalSettings[control.setting] = value / unit
            control.edited()
        }
    }
}
