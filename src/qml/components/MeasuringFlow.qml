import QtQuick 2.12

// Measuring the distance from the last position to the centre of the map,
// anew whenever either of them moves.
QtObject {
    id: flow

    // The map whose centre the distance goes to.
    property var map: null
    property bool measuring: false
    // The last measured distance in metres, -1 before the first.
    property real measuredDistance: -1

    function setMeasuring(on) {
        measuring = on
        measuredDistance = -1
        measureDistance()
    }

    function measureDistance() {
        var from = LocationManager.lastPosition
        if (measuring && from.isValid)
            measuredDistance = from.distanceTo(map.center)
    }

    readonly property Connections positionWatcher: Connections {
        target: LocationManager
        function onLastPositionChanged() {
            flow.measureDistance()
        }
    }
    readonly property Connections centreWatcher: Connections {
        target: flow.map
        function onCenterChanged() {
            flow.measureDistance()
        }
    }
}
