import QtQuick 2.12
import QtQuick.Controls 2.12

// A list of live services by name, a check mark at each enabled one. A
// click opens a menu: "Options" asks for the service's options page
// (optionsRequested), "Disable all" disables every enabled service, stored
// one after the other; when the database refuses one, it and those after it
// stay enabled.
ListView {
    id: list

    signal optionsRequested(var service)

    clip: true
    ScrollBar.vertical: ScrollBar {}

    delegate: Rectangle {
        id: row
        objectName: "liveServiceRow"
        readonly property var service: model.qtObject
        width: list.width
        height: 56
        color: index % 2 ? GlobalAppStyle.flatFrameColor : GlobalAppStyle.backgroundColor

        Text {
            id: mark
            textFormat: Text.PlainText
            objectName: "enabledMark"
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            text: model.isEnabled ? "\u2713" : ""
            font.bold: true
            font.pixelSize: 18
            color: GlobalAppStyle.styleColor
        }
        Text {
            anchors.left: mark.right
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: model.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 16
            color: GlobalAppStyle.textColor
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                serviceMenu.service = row.service
                serviceMenu.popup()
            }
        }
    }

    RowMenu {
        id: serviceMenu
        objectName: "liveServiceMenu"
        listView: list
        property var service: null
        MenuItem {
            objectName: "optionsEntry"
            text: qsTr("Options") + GlobalSettings.emptyString
            onTriggered: list.optionsRequested(serviceMenu.service)
        }
        MenuItem {
            objectName: "disableAllEntry"
            text: qsTr("Disable all") + GlobalSettings.emptyString
            onTriggered: {
                for (var i = 0; i < list.model.count; ++i) {
                    var service = list.model.get(i)
                    if (service.isEnabled
                            && !GlobalMapHandler.storeOptions(service, function () { service.isEnabled = false }))
                        break
                }
            }
        }
    }
}
