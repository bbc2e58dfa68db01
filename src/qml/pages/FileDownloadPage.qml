import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import eu.ombrelin 1.0

// The download queue: a field for the address of a file to download as the
// host's kind (maps, overlays), and every queued file with its state and
// progress, to download again, cancel or pause. The page makes its own queue
// helper and destroys it when it goes.
Item {
    id: page

    // The BackgroundDownloadItem type given to typed addresses.
    property int defaultType: BackgroundDownloadItem.Type_MapCustom
    property QmlFileDownloaderHelper helper: GlobalMapHandler.createFileDownloaderHelper()

    function download(url) {
        var address = url.trim()
        if (address === "")
            return
        helper.downloadFile(address, "", defaultType)
        urlField.text = ""
    }

    Component.onDestruction: helper.destroy()

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 4

            TextField {
                id: urlField
                objectName: "downloadUrlField"
                Layout.fillWidth: true
                placeholderText: qsTr("Address of the file") + GlobalSettings.emptyString
                inputMethodHints: Qt.ImhUrlCharactersOnly
                onAccepted: page.download(text)
            }
            Button {
                objectName: "downloadUrlButton"
                text: qsTr("Download") + GlobalSettings.emptyString
                enabled: urlField.text.trim() !== ""
                onClicked: page.download(urlField.text)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 4

            Button {
                objectName: "cancelAllButton"
                text: qsTr("Cancel all") + GlobalSettings.emptyString
                onClicked: page.helper.cancelDownloadItem()
            }
            Button {
                objectName: "pauseAllButton"
                text: qsTr("Pause all") + GlobalSettings.emptyString
                onClicked: page.helper.pauseDownloadItem()
            }
        }

        ListView {
            id: queueList
            objectName: "downloadQueueList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.helper.ptrDownloadQueue

            delegate: ItemDelegate {
                id: row
                objectName: "downloadRow"
                width: queueList.width
                // Null once the entry has left the queue, while the row is on its way out.
                readonly property var entry: qtObject
                readonly property int itemState: entry ? entry.itemState : -1
                readonly property bool running: itemState === BackgroundDownloadItem.State_Downloading
                                                || itemState === BackgroundDownloadItem.State_WaitingForDownload

                contentItem: ColumnLayout {
                    spacing: 2

                    Label {
                        objectName: "downloadName"
                        Layout.fillWidth: true
                        text: GlobalMapHandler.getFilenameFromUrl(model.url)
                        textFormat: Text.PlainText
                        font.bold: true
                        elide: Text.ElideMiddle
                    }
                    Label {
                        Layout.fillWidth: true
                        // The address comes from outside: shown as it is, never as markup.
                        text: model.url
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font.pixelSize: 11
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "downloadState"
                        text: !row.entry ? ""
                              : row.entry.getTypeAsString() + " - " + row.entry.getStringForState(row.itemState)
                                + (model.fileSize > 0 ? " - " + GlobalSettings.interfaceNotation.fileSize(model.fileSize) : "")
                    }
                    Label {
                        objectName: "downloadFailure"
                        Layout.fillWidth: true
                        visible: row.itemState === BackgroundDownloadItem.State_Failed && model.failureReason !== ""
                        // The reason may quote the server: shown as it is, never as markup.
                        text: model.failureReason
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: "firebrick"
                    }
                    ProgressBar {
                        Layout.fillWidth: true
                        visible: row.running
                        value: model.progress
                    }
                    RowLayout {
                        Button {
                            objectName: "downloadAgainButton"
                            visible: row.entry !== null && !row.running
                            text: qsTr("Download") + GlobalSettings.emptyString
                            onClicked: page.helper.downloadItem(row.entry)
                        }
                        Button {
                            objectName: "cancelDownloadButton"
                            visible: row.entry !== null && row.itemState !== BackgroundDownloadItem.State_Downloaded
                            text: qsTr("Cancel") + GlobalSettings.emptyString
                            onClicked: page.helper.cancelDownloadItem(row.entry)
                        }
                        Button {
                            objectName: "pauseDownloadButton"
                            visible: row.running
                            text: qsTr("Pause") + GlobalSettings.emptyString
                            onClicked: page.helper.pauseDownloadItem(row.entry)
                        }
                    }
                }
            }
        }
    }
}
