import QtQuick 2.15

ListView {
    width: 200
    height: 400
    model: waypoints

    // Bound through the model's QML interface.
    property int rows: waypoints.count
    property string firstName: waypoints.count > 0 ? waypoints.get(0).name : ""

    delegate: Item {
        objectName: "delegate" + index
        width: 200
        height: 20

        property string shownName: model.name
        property real shownAltitude: altitude
        property QtObject item: qtObject

        function rename(newName) { model.name = newName }
    }
}
