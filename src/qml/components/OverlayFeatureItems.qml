import QtQuick 2.12
import QtLocation 5.12
import QtPositioning 5.12
import eu.ombrelin 1.0

// The map items of overlay features: one per feature of a loaded overlay,
// of the kind its shapeType names. An item leaves the map when its feature
// is unloaded; a feature unloaded before its item is made gets none. A
// feature's data never change once it is published, so the items take
// copies and hold no bindings to a feature that is about to go.
QtObject {
    id: items

    // The map the items are drawn on. Its container scales it by the
    // interface's scale factor, so sizes here are in logical units.
    property var map: null

    // A feature other than a line was clicked: its details are to be shown.
    signal detailsRequested(MapOverlayObject feature)

    function centreOf(feature) {
        return QtPositioning.coordinate((feature.minLatitude + feature.maxLatitude) / 2,
                                        (feature.minLongitude + feature.maxLongitude) / 2)
    }

    function pathOf(feature) {
        var path = []
        for (var i = 0; i < feature.getShapeCoordinateCount(); ++i)
            path.push(feature.getShapeCoordinateAt(i))
        return path
    }

    function create(feature) {
        if (!map || !feature || !feature.loaded)
            return null
        var northWest = QtPositioning.coordinate(feature.maxLatitude, feature.minLongitude)
        var southEast = QtPositioning.coordinate(feature.minLatitude, feature.maxLongitude)
        var component
        var properties = {"feature": feature}
        switch (feature.shapeType) {
        case MapOverlayObject.Shape_Marker:
            component = marker
            properties.coordinate = centreOf(feature)
            properties.iconSource = feature.iconName !== "" ? feature.iconName : GlobalSettings.defaultWaypointIcon
            break
        case MapOverlayObject.Shape_Line:
            component = line
            properties.path = pathOf(feature)
            properties.strokeColor = feature.colorStroke
            break
        case MapOverlayObject.Shape_Rectangle:
            component = rectangle
            properties.topLeft = northWest
            properties.bottomRight = southEast
            break
        case MapOverlayObject.Shape_Circle:
            component = circle
            properties.center = centreOf(feature)
            properties.radius = northWest.distanceTo(southEast) / 2
            break
        case MapOverlayObject.Shape_Polygon:
            component = polygon
            properties.path = pathOf(feature)
            break
        default:
            return null
        }
        if (component !== marker && component !== line) {
            properties.color = feature.colorFill
            properties.strokeColor = feature.colorStroke
        }
        var item = component.createObject(map, properties)
        if (!item)
            return null
        map.addMapItem(item)
        return item
    }

    function remove(item) {
        if (map)
            map.removeMapItem(item)
        item.destroy()
    }

    function clicked(feature) {
        if (feature && (feature.name !== "" || feature.description !== ""))
            detailsRequested(feature)
    }

    property Component marker: Component {
        MapQuickItem {
            id: item
            property MapOverlayObject feature
            property string iconSource
            readonly property real side: 0.8 * GlobalSettings.waypointSize * GlobalSettings.waypointScaleFactor
            objectName: "overlayMarker"
            anchorPoint: Qt.point(side / 2, side / 2)
            sourceItem: Image {
                width: item.side
                height: item.side
                fillMode: Image.PreserveAspectFit
                source: item.iconSource
                // Kept upright when the map turns.
                rotation: -items.map.bearing
                MouseArea {
                    anchors.fill: parent
                    onClicked: items.clicked(item.feature)
                }
            }
            Connections {
                target: item.feature
                function onLoadedChanged(loaded) { if (!loaded) items.remove(item) }
            }
        }
    }

    property Component line: Component {
        MapPolyline {
            id: item
            property MapOverlayObject feature
            property color strokeColor
            objectName: "overlayLine"
            line.width: 2
            line.color: strokeColor
            Connections {
                target: item.feature
                function onLoadedChanged(loaded) { if (!loaded) items.remove(item) }
            }
        }
    }

    property Component rectangle: Component {
        MapRectangle {
            id: item
            property MapOverlayObject feature
            property color strokeColor
            objectName: "overlayRectangle"
            border.color: strokeColor
            border.width: 2
            MouseArea {
                anchors.fill: parent
                onClicked: items.clicked(item.feature)
            }
            Connections {
                target: item.feature
                function onLoadedChanged(loaded) { if (!loaded) items.remove(item) }
            }
        }
    }

    property Component circle: Component {
        MapCircle {
            id: item
            property MapOverlayObject feature
            property color strokeColor
            objectName: "overlayCircle"
            border.color: strokeColor
            border.width: 2
            MouseArea {
                anchors.fill: parent
                onClicked: items.clicked(item.feature)
            }
            Connections {
                target: item.feature
                function onLoadedChanged(loaded) { if (!loaded) items.remove(item) }
            }
        }
    }

    property Component polygon: Component {
        MapPolygon {
            id: item
            property MapOverlayObject feature
            property color strokeColor
            objectName: "overlayPolygon"
            border.color: strokeColor
            border.width: 2
            MouseArea {
                anchors.fill: parent
                onClicked: items.clicked(item.feature)
            }
            Connections {
                target: item.feature
                function onLoadedChanged(loaded) { if (!loaded) items.remove(item) }
            }
        }
    }
}
