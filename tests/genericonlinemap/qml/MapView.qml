import QtQuick 2.15
import QtLocation 5.15
import QtPositioning 5.15

// One map on the plugin, the whole world at zoom 1: four tiles of 256 pixels.
Item {
    width: 512
    height: 512

    Map {
        id: map
        objectName: "mapRoot"
        anchors.fill: parent
        plugin: Plugin { name: "genericonlinemap" }
        center: QtPositioning.coordinate(0, 0)
        zoomLevel: 1
        copyrightsVisible: false
        color: "black"
    }
}
