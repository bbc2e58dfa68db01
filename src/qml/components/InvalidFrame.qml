import QtQuick 2.12

// The frame over a field while its text is no value the field takes, in the
// colour style's colour of invalid input. It fills its parent, the field.
Rectangle {
    objectName: "invalidFrame"
    anchors.fill: parent
    color: "transparent"
    border.color: GlobalAppStyle.invalidColor
    border.width: 2
}
