import QtQuick 2.12
import QtQuick.Controls 2.12

// A switch bound to one boolean setting, named by `setting`.
Switch {
    id: control

    property string setting

    width: parent ? parent.width : implicitWidth
    checked: GlobalSettings[setting]
    onToggled: GlobalSettings[setting] = checked
}
