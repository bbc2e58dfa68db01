import QtQuick 2.12
import QtQuick.Controls 2.12

// The first fields of a map editor: the map's name, and its type picked
// among the online types for an online map, among the offline types for
// any other. The editor writes them into the map on "Save". They start from
// the map's values and then hold what was chosen, also when the database
// refuses the map and it keeps its former values.
Column {
    id: fields

    property var map
    readonly property bool online: map.isOnlineMap()
    // The name as typed, without surrounding blanks.
    readonly property string name: nameField.text.trim()
    // The type picked.
    readonly property int mapType: map.getMapTypeForIndex(typeBox.currentIndex, online)

    width: parent.width
    spacing: 8

    Label { text: qsTr("Name") + GlobalSettings.emptyString }
    TextField { id: nameField; objectName: "mapNameField"; width: parent.width }
    Label { text: qsTr("Map type") + GlobalSettings.emptyString }
    ComboBox {
        id: typeBox
        objectName: "mapTypeBox"
        width: parent.width
        model: GlobalMapHandler.getSupportedMapTypes(fields.online)
    }

    Component.onCompleted: {
        nameField.text = map.name
        typeBox.currentIndex = Math.max(0, GlobalMapHandler.getIndexForMapType(map.mapType, online))
    }
}
