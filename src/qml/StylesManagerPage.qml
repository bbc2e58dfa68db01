import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "components"

// The render styles: the style of the map ("1") and of the overlay ("2"),
// and another style for a map that takes it.
ManagerPage {
    id: page

    BaseMenuItem {
        id: stylesEntry
        label: qsTr("Styles") + GlobalSettings.emptyString
        section: qsTr("Styles") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(styleList, label)
        Component.onCompleted: page.menuModel.prepend(stylesEntry)
    }

    Component {
        id: styleList

        ListView {
            id: list
            objectName: "styleList"
            clip: true
            enabled: !GlobalMapHandler.showProgressIndicator
            model: mapStyles
            ScrollBar.vertical: ScrollBar {}

            delegate: Rectangle {
                id: row
                objectName: "styleRow"
                readonly property var style: model.qtObject
                readonly property bool inLayer0: model.dbRowId === GlobalSettings.lastMapStyleId
                readonly property bool inLayer1: model.dbRowId === GlobalSettings.lastOverlayStyleId
                // A layer takes the style when its map has the style's type and shows another style.
                readonly property bool forMap: GlobalMapHandler.mapNormal !== null
                                               && GlobalMapHandler.mapNormal.mapType === model.mapType && !inLayer0
                readonly property bool forOverlay: GlobalMapHandler.mapOverlay !== null
                                                   && GlobalMapHandler.mapOverlay.mapType === model.mapType && !inLayer1

                width: list.width
                height: 64
                color: index % 2 ? GlobalAppStyle.flatFrameColor : GlobalAppStyle.backgroundColor

                Text {
                    id: marks
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30
                    text: (row.inLayer0 ? "1" : "") + (row.inLayer1 ? "2" : "")
                    font.bold: true
                    color: GlobalAppStyle.styleColor
                }
                Column {
                    anchors.left: marks.right
                    anchors.right: buttons.left
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        width: parent.width
                        text: model.name
                        elide: Text.ElideRight
                        font.pixelSize: 16
                        color: GlobalAppStyle.textColor
                    }
                    Text {
                        width: parent.width
                        text: row.style.getMapTypeString()
                        elide: Text.ElideRight
                        color: GlobalAppStyle.darkFrameColor
                    }
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    Button {
                        objectName: "loadAsMapStyleButton"
                        visible: row.forMap
                        text: qsTr("Load as map style") + GlobalSettings.emptyString
                        onClicked: GlobalMapHandler.openMapStyle(row.style, 0)
                    }
                    Button {
                        objectName: "loadAsOverlayStyleButton"
                        visible: row.forOverlay
                        text: qsTr("Load as overlay style") + GlobalSettings.emptyString
                        onClicked: GlobalMapHandler.openMapStyle(row.style, 1)
                    }
                }
            }
        }
    }
}
