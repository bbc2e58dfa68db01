import QtQuick 2.12
import QtLocation 5.12
import QtPositioning 5.12
import eu.ombrelin 1.0
import "../../../src/qml/components"

// A white map without tiles and the overlay items on it, as the main window has them.
Item {
    id: scene
    width: 400
    height: 400

    property var lastDetails: null
    property alias map: map
    property alias items: items

    function pixelOf(latitude, longitude) {
        return map.fromCoordinate(QtPositioning.coordinate(latitude, longitude), false)
    }

    Map {
        id: map
        anchors.fill: parent
        plugin: Plugin { name: "itemsoverlay" }
        color: "white"
        copyrightsVisible: false
        center: QtPositioning.coordinate(45, 10)
        zoomLevel: 8
    }

    OverlayFeatureItems {
        id: items
        map: map
        onDetailsRequested: scene.lastDetails = feature
    }
}
