import QtQuick 2.12
import QtLocation 5.12
import QtPositioning 5.12
import eu.ombrelin 1.0

// The marker of one polled user: a circle in the user's colour, or the
// user's image, centred on its coordinate and kept upright while the map
// turns. A user whose image is refused (no web address) or has not loaded
// (missing, broken, still on its way) keeps the circle, so that no user
// vanishes from the map. It can be dragged; a press shows the user's name.
MapQuickItem {
    id: marker
    objectName: "livePollingMarker"

    property LivePollingServiceUser user: null
    property var map: null
    readonly property real size: 30

    anchorPoint.x: size / 2
    anchorPoint.y: size / 2
    rotation: map ? -map.bearing : 0

    sourceItem: Item {
        width: marker.size
        height: marker.size

        Rectangle {
            objectName: "livePollingCircle"
            anchors.fill: parent
            radius: width / 2
            visible: marker.user !== null && !image.visible
            color: marker.user ? marker.user.color : "transparent"
            border.color: "white"
            border.width: 2
        }
        Image {
            id: image
            objectName: "livePollingImage"
            anchors.fill: parent
            visible: status === Image.Ready
            source: marker.user !== null && marker.user.shapeType === LivePollingServiceUser.ShapeType_Image
                    ? marker.user.imageUrl : ""
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
        MouseArea {
            anchors.fill: parent
            drag.target: marker
            onPressed: GlobalMapHandler.showMessagebox(marker.user ? marker.user.name : "",
                                                       qsTr("Details") + GlobalSettings.emptyString)
        }
    }
}
