import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import eu.ombrelin 1.0
import "../components"

// The products of a map or overlay catalogue, grouped under their sections,
// searchable by name, each with a menu that queues, cancels or pauses its
// download. The host gives the catalogue and closes the page.
Item {
    id: page

    // The ProductInfoDownloader whose list the page shows.
    property var catalogue: null
    // Whether rows show the product's icon (the overlay catalogue has none).
    property bool showIcons: true
    // The product whose menu is open.
    property var selectedProduct: null

    // The entries of the row menu of @p product, by the state of its queue entry.
    function menuEntries(product) {
        var entry = product ? product.ptrDownloadItem : null
        var running = entry !== null && (entry.itemState === BackgroundDownloadItem.State_Downloading
                                         || entry.itemState === BackgroundDownloadItem.State_WaitingForDownload)
        var entries = []
        if (!running)
            entries.push("download")
        if (product && product.details !== "")
            entries.push("details")
        if (entry !== null && entry.itemState !== BackgroundDownloadItem.State_Downloaded)
            entries.push("cancel")
        if (running)
            entries.push("pause")
        entries.push("cancelAll", "pauseAll")
        return entries
    }

    function entryText(entry) {
        switch (entry) {
        case "download": return qsTr("Download")
        case "details": return qsTr("Details")
        case "cancel": return qsTr("Cancel")
        case "pause": return qsTr("Pause")
        case "cancelAll": return qsTr("Cancel all")
        case "pauseAll": return qsTr("Pause all")
        }
        return ""
    }

    function choose(entry) {
        var product = selectedProduct
        switch (entry) {
        case "download": catalogue.downloadProduct(product); break
        case "details": detailsDialog.show(qsTr("Information"), product.details); break
        case "cancel": catalogue.cancelDownloadProduct(product); break
        case "pause": catalogue.pauseDownloadProduct(product); break
        case "cancelAll": catalogue.cancelDownloadProduct(); break
        case "pauseAll": catalogue.pauseDownloadProduct(); break
        }
    }

    function openMenu(product) {
        selectedProduct = product
        rowMenu.entries = menuEntries(product)
        rowMenu.popup()
    }

    function search(text) {
        catalogue.searchName(text)
    }

    Connections {
        target: page.catalogue
        function onCloseProgressInfo() { progress.hide() }
    }

    // The list is asked for once the page has appeared.
    Timer {
        id: startTimer
        interval: 500
        running: page.catalogue !== null
        onTriggered: {
            progress.show(qsTr("Downloading product list..."))
            page.catalogue.downloadProductsList()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 4

            TextField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: qsTr("Search", "verb") + GlobalSettings.emptyString
                onAccepted: page.search(text)
            }
            Button {
                objectName: "searchButton"
                text: qsTr("Search", "verb") + GlobalSettings.emptyString
                onClicked: page.search(searchField.text)
            }
            Button {
                objectName: "clearButton"
                text: qsTr("Clear") + GlobalSettings.emptyString
                onClicked: {
                    searchField.text = ""
                    page.search("")
                }
            }
        }

        ListView {
            id: productList
            objectName: "productList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.catalogue ? page.catalogue.remoteProductsList : null

            section.property: "section"
            section.criteria: ViewSection.FullString
            section.delegate: SectionHeading {
                objectName: "sectionHeading"
                width: productList.width
                text: section
            }

            delegate: ItemDelegate {
                id: row
                objectName: "productRow"
                // A search hides the rows that do not match it.
                visible: model.visible
                width: productList.width
                height: visible ? implicitHeight : 0
                onClicked: page.openMenu(qtObject)

                readonly property var entry: model.ptrDownloadItem

                contentItem: RowLayout {
                    spacing: 8
                    Image {
                        visible: page.showIcons && model.imageUrl !== ""
                        source: visible ? model.imageUrl : ""
                        sourceSize.width: 32
                        sourceSize.height: 24
                        Layout.preferredWidth: visible ? 32 : 0
                    }
                    Column {
                        Layout.fillWidth: true
                        Text {
                            color: GlobalAppStyle.textColor
                            textFormat: Text.PlainText
                            objectName: "productName"
                            text: model.name
                            font.bold: true
                        }
                        Text {
                            color: GlobalAppStyle.textColor
                            objectName: "productDate"
                            textFormat: Text.PlainText
                            // A date, size or version the catalogue does not state is left out, not shown as 1970 or 0 MB.
                            text: [model.time > 0 ? GlobalSettings.interfaceNotation.date(model.time) : "",
                                   row.entry ? row.entry.getStateAsString() : "",
                                   row.entry && row.entry.itemState === BackgroundDownloadItem.State_Downloading
                                   ? Math.floor(row.entry.progress * 100) + "%" : ""].filter(part => part !== "").join("  ")
                            visible: text !== ""
                        }
                        Text {
                            objectName: "productFailure"
                            width: parent.width
                            visible: !!row.entry && row.entry.itemState === BackgroundDownloadItem.State_Failed
                                     && row.entry.failureReason !== ""
                            // The reason may quote the server: shown as it is, never as markup.
                            text: row.entry ? row.entry.failureReason : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "firebrick"
                        }
                        Text {
                            color: GlobalAppStyle.textColor
                            objectName: "productSize"
                            textFormat: Text.PlainText
                            text: [model.fileSize > 0 ? qsTr("Size") + ": "
                                                        + GlobalSettings.interfaceNotation.number(model.fileSize / 1048576, 2) + " MB" : "",
                                   model.version !== "" ? qsTr("Version") + ": " + model.version : ""]
                                  .filter(part => part !== "").join("    ") + GlobalSettings.emptyString
                            visible: text !== ""
                        }
                    }
                }
            }
        }
    }

    RowMenu {
        id: rowMenu
        objectName: "rowMenu"
        listView: productList
        property var entries: []

        Instantiator {
            model: rowMenu.entries
            delegate: MenuItem {
                objectName: "menu_" + modelData
                text: page.entryText(modelData)
                onTriggered: page.choose(modelData)
            }
            onObjectAdded: rowMenu.insertItem(index, object)
            onObjectRemoved: rowMenu.removeItem(object)
        }
    }

    Dialog {
        id: detailsDialog
        objectName: "detailsDialog"
        property alias text: detailsText.text

        function show(heading, message) {
            title = heading
            text = message
            open()
        }

        anchors.centerIn: parent
        width: Math.min(parent.width * 0.9, 500)
        modal: true
        standardButtons: Dialog.Ok

        Label {
            id: detailsText
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
        }
    }

    CatalogueProgress {
        id: progress
        objectName: "progress"
        anchors.fill: parent
        cancelable: page.catalogue
    }
}
