import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import eu.ombrelin 1.0

// The folders of the Mapsforge download server, one at a time: a click on a
// folder opens it, a click on a map queues its download as a map of one's
// own, and the host shows the queue (downloadQueued()). The page makes its
// browser and its queue helper and destroys both when it goes.
Item {
    id: page

    property MapsforgeServerBrowser browser: GlobalMapHandler.createMapsforgeServerBrowser()
    property QmlFileDownloaderHelper helper: GlobalMapHandler.createFileDownloaderHelper()

    signal downloadQueued()

    function choose(entry) {
        if (entry.isFolder) {
            browser.openFolder(entry.name)
            return
        }
        var address = browser.mapAddress(entry.name)
        if (address === "")
            return
        helper.downloadFile(address, entry.name, BackgroundDownloadItem.Type_MapCustom)
        downloadQueued()
    }

    Component.onCompleted: browser.openTop()
    Component.onDestruction: {
        GlobalMapHandler.setCancelableProcessNull()
        browser.destroy()
        helper.destroy()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 4

            Button {
                objectName: "mapsforgeParentButton"
                text: qsTr("Up") + GlobalSettings.emptyString
                enabled: page.browser.folder !== "" && !page.browser.busy
                onClicked: page.browser.openParent()
            }
            Label {
                objectName: "mapsforgeFolder"
                Layout.fillWidth: true
                elide: Text.ElideLeft
                textFormat: Text.PlainText
                text: "/" + page.browser.folder
            }
            BusyIndicator {
                Layout.preferredHeight: 30
                Layout.preferredWidth: 30
                running: page.browser.busy
            }
        }

        ListView {
            id: entryList
            objectName: "mapsforgeEntryList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            enabled: !page.browser.busy
            model: page.browser.entries
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                objectName: "mapsforgeEntry"
                readonly property string name: modelData.name
                width: entryList.width
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: (modelData.isFolder ? "\u25b8 " : "") + modelData.name
                    font.bold: modelData.isFolder
                    font.pixelSize: 16
                    elide: Text.ElideRight
                    color: GlobalAppStyle.textColor
                }
                onClicked: page.choose(modelData)
            }
        }
    }
}
