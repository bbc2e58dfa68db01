import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import "../components"

// The render styles of the style catalogue, grouped under their sections,
// and a field for the address of a style archive. A chosen style is
// downloaded at once; the application imports it. The host gives the
// downloader and closes the page.
Item {
    id: page

    // The MapStyleDownloader whose list the page shows.
    property var downloader: null

    function downloadStyle(style) {
        progress.show(qsTr("Downloading style from server..."))
        page.downloader.downloadStyle(style)
    }

    function downloadTypedStyle() {
        progress.show(qsTr("Downloading style from server..."))
        page.downloader.downloadStyle(urlField.text.trim())
    }

    Connections {
        target: page.downloader
        function onCloseProgressInfo() { progress.hide() }
        // The import shows its own progress from here on.
        function onStyleDownloaded(filename) { progress.hide() }
    }

    Timer {
        interval: 500
        running: page.downloader !== null
        onTriggered: {
            progress.show(qsTr("Downloading styles list..."))
            page.downloader.downloadStylesList()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 4

            TextField {
                id: urlField
                objectName: "urlField"
                Layout.fillWidth: true
                placeholderText: qsTr("Address of a style archive (https://...)")
                onAccepted: if (text.trim() !== "") page.downloadTypedStyle()
            }
            Button {
                objectName: "downloadUrlButton"
                text: qsTr("Download")
                enabled: urlField.text.trim() !== ""
                onClicked: page.downloadTypedStyle()
            }
        }

        ListView {
            id: styleList
            objectName: "styleList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.downloader ? page.downloader.remoteStylesList : null

            section.property: "section"
            section.criteria: ViewSection.FullString
            section.delegate: SectionHeading {
                objectName: "sectionHeading"
                width: styleList.width
                text: section
            }

            delegate: ItemDelegate {
                objectName: "styleRow"
                width: styleList.width
                // A style without an address (or with one that is not http or https) cannot be downloaded.
                enabled: model.url !== ""
                onClicked: page.downloadStyle(qtObject)

                contentItem: RowLayout {
                    Column {
                        Layout.fillWidth: true
                        Text {
                            color: GlobalAppStyle.textColor
                            objectName: "styleName"
                            textFormat: Text.PlainText
                            text: model.name
                            font.bold: true
                        }
                        Text {
                            color: GlobalAppStyle.textColor
                            objectName: "styleDate"
                            textFormat: Text.PlainText
                            // A date or version the catalogue does not state is left out, not shown as 1970.
                            text: [model.time > 0 ? GlobalSettings.interfaceNotation.date(model.time) : "",
                                   model.version !== "" ? qsTr("Version") + ": " + model.version : ""]
                                  .filter(part => part !== "").join("    ") + GlobalSettings.emptyString
                            visible: text !== ""
                        }
                    }
                    Button {
                        objectName: "websiteButton"
                        visible: model.website !== ""
                        text: qsTr("Website")
                        onClicked: Qt.openUrlExternally(model.website)
                    }
                }
            }
        }
    }

    CatalogueProgress {
        id: progress
        objectName: "progress"
        anchors.fill: parent
        cancelable: page.downloader
    }
}
