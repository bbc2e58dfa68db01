import QtQuick 2.12
import QtQuick.Controls 2.12
import "components"

// How the window is used, in short.
PageBase {
    id: page

    title: qsTr("Help") + GlobalSettings.emptyString

    Flickable {
        anchors.fill: parent
        anchors.margins: 15
        contentHeight: content.height
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            width: parent.width
            spacing: 15

            Text {
                id: helpText
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.StyledText
                color: GlobalAppStyle.textColor
                font.pixelSize: 15
                text: "<h3>" + qsTr("The map") + "</h3>"
                      + qsTr("Drag the map to move it and turn the mouse wheel to zoom. A right click, or a press held in place, opens the map's menu.")
                      + "<h3>" + qsTr("Menus") + "</h3>"
                      + qsTr("The buttons at the middle of the left and right edges open the side menus. Escape closes a menu, a dialog or the current page.")
                      + "<h3>" + qsTr("Maps and styles") + "</h3>"
                      + qsTr("The maps page lists every installed map. Load a map as the map, or as a half-transparent overlay over it. Online maps can be added, edited and cloned; Mapsforge maps can be combined into a multi-map. Rendered styles are chosen on the styles page.")
                      + "<h3>" + qsTr("Files") + "</h3>"
                      + qsTr("Drop map, style and track files onto the map to import them.")
                      + "<h3>" + qsTr("Settings") + "</h3>"
                      + qsTr("The settings page sets the language, the units, the colour style, the controls shown over the map and the tile size, and holds the database tools.")
                      + GlobalSettings.emptyString
            }

            // The answer comes as a message, or as the new version's page in the browser.
            Button {
                objectName: "checkForUpdatesButton"
                text: qsTr("Check for updates") + GlobalSettings.emptyString
                enabled: !GlobalMapHandler.showProgressIndicator
                onClicked: GlobalMapHandler.checkForAppUpdates()
            }
        }
    }
}
