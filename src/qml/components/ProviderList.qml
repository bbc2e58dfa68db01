import QtQuick 2.12
import QtQuick.Controls 2.12
import "../fontawesome/Glyphs.js" as Glyphs

// The providers of one kind (search, routing or elevation): the current one marked, a
// click makes another one current, "Options" opens a provider's options page.
ListView {
    id: list

    // The provider in use.
    property var current: null
    // Whether each row says if its provider works "Online" or "Offline".
    property bool showOnlineAccess: false

    // The user chose @p provider.
    signal chosen(var provider)
    // The user asked for the options page of @p provider.
    signal optionsRequested(var provider)

    clip: true
    ScrollBar.vertical: ScrollBar {}

    delegate: Rectangle {
        id: row
        objectName: "providerRow"
        readonly property var provider: model.qtObject

        width: list.width
        height: 64
        color: index % 2 ? GlobalAppStyle.flatFrameColor : GlobalAppStyle.backgroundColor

        MouseArea {
            anchors.fill: parent
            onClicked: list.chosen(row.provider)
        }
        Text {
            id: mark
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            text: row.provider === list.current ? Glyphs.check : ""
            font.family: "FontAwesome"
            color: GlobalAppStyle.styleColor
        }
        Column {
            anchors.left: mark.right
            anchors.right: optionsButton.left
            anchors.verticalCenter: parent.verticalCenter
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: row.provider.getProviderName() + GlobalSettings.emptyString
                elide: Text.ElideRight
                font.pixelSize: 16
                color: GlobalAppStyle.textColor
            }
            Text {
                textFormat: Text.PlainText
                objectName: "providerAccess"
                visible: list.showOnlineAccess
                text: (row.provider.requiresOnlineAccess() ? qsTr("Online") : qsTr("Offline"))
                      + GlobalSettings.emptyString
                font.pixelSize: 12
                color: GlobalAppStyle.darkFrameColor
            }
        }
        Button {
            id: optionsButton
            objectName: "providerOptionsButton"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            visible: row.provider.hasOptions()
            text: qsTr("Options") + GlobalSettings.emptyString
            onClicked: list.optionsRequested(row.provider)
        }
    }
}
