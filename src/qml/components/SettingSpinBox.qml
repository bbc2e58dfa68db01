import QtQuick 2.12
import QtQuick.Controls 2.12

// A labelled spin box bound to one integer setting, named by `setting`.
Column {
    id: control

    property string setting
    property alias text: label.text
    property alias from: box.from
    property alias to: box.to

    width: parent ? parent.width : implicitWidth
    spacing: 4

    Label { id: label }
    SpinBox {
        id: box
        objectName: control.objectName + "Box"
        editable: true
        stepSize: 1
        value: GlobalSettings[control.setting]
        onValueModified: GlobalSettings[control.setting] = value
    }
}
