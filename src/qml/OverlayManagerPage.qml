import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "components"
import "pages"

// The overlay library: the imported overlays, loaded onto the map or not,
// deleted with their file; imports of overlay files (plain or zipped); and
// new overlays made from the waypoints of a track file.
ManagerPage {
    id: page

    Connections {
        target: GlobalMapHandler
        // Whichever way the overlay came (file, download, creation), the list shows it on top, selected.
        function onOfflineOverlayProviderImported(provider) {
            page.showList()
        }
    }

    // Entries prepend themselves, and QML completes the last-declared first.
    BaseMenuItem {
        id: overlaysEntry
        label: qsTr("Overlays") + GlobalSettings.emptyString
        section: qsTr("Overlays") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(overlayList, () => label)
        Component.onCompleted: page.menuModel.prepend(overlaysEntry)
    }
    BaseMenuItem {
        id: importEntry
        label: qsTr("Import offline overlay") + GlobalSettings.emptyString
        section: qsTr("Overlays") + GlobalSettings.emptyString
        onMenuTriggered: {
            // The list shows the imported overlay, first and selected, once the import ends.
            page.showList()
            GlobalMapHandler.openOfflineOverlayImport()
        }
        Component.onCompleted: page.menuModel.prepend(importEntry)
    }
    BaseMenuItem {
        id: catalogueEntry
        label: qsTr("Download overlays") + GlobalSettings.emptyString
        section: qsTr("Overlays") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(overlayCatalogue, () => label)
        Component.onCompleted: page.menuModel.prepend(catalogueEntry)
    }
    BaseMenuItem {
        id: fileDownloadEntry
        label: qsTr("File download") + GlobalSettings.emptyString
        section: qsTr("Overlays") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(fileDownloadView, () => label)
        Component.onCompleted: page.menuModel.prepend(fileDownloadEntry)
    }
    BaseMenuItem {
        id: createEntry
        label: qsTr("Create overlay") + GlobalSettings.emptyString
        section: qsTr("Overlays") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(createView, () => label)
        Component.onCompleted: page.menuModel.prepend(createEntry)
    }

    function showList() {
        page.selectEntry(page.menuModel.indexOf(overlaysEntry))
    }

    // A link to an overlay handed to the program opens the queue it went into.
    function handleItemLoaded() {
        if (initialPushPage === "fileDownload")
            Qt.callLater(page.selectEntry, page.menuModel.indexOf(fileDownloadEntry))
    }

    // The overlays of our server's catalogue; each visit has a catalogue of its own.
    Component {
        id: overlayCatalogue
        ProductDownloadPage {
            objectName: "overlayCataloguePage"
            showIcons: false
            catalogue: GlobalMapHandler.createOverlayInfoDownloader()
            Component.onDestruction: {
                GlobalMapHandler.setCancelableProcessNull()
                catalogue.destroy()
            }
        }
    }

    Component {
        id: fileDownloadView
        FileDownloadPage {
            objectName: "fileDownloadPage"
            defaultType: BackgroundDownloadItem.Type_OverlayCustom
        }
    }

    Component {
        id: overlayList

        LibraryList {
            id: list
            objectName: "overlayList"
            enabled: !GlobalMapHandler.showProgressIndicator
            model: overlayProviders

            Text {
                anchors.centerIn: parent
                width: parent.width - 40
                visible: list.count === 0
                text: qsTr("No overlays yet. Import one, download one or create one from a track file.")
                      + GlobalSettings.emptyString
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: GlobalAppStyle.darkFrameColor
            }

            delegate: LibraryRow {
                id: row
                objectName: "overlayRow"
                // Null once the overlay is deleted, while the row is on its way out.
                readonly property var overlay: model.qtObject
                readonly property bool loaded: overlay !== null && overlay.loaded

                rowIndex: index

                Column {
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.right: buttons.left
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: model.name !== "" ? model.name : qsTr("Unnamed overlay") + GlobalSettings.emptyString
                        elide: Text.ElideRight
                        font.pixelSize: 16
                        font.bold: row.loaded
                        color: row.textColor
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: !row.overlay ? "" : row.overlay.getStringForOverlayType()
                              + (model.version !== "" ? " " + model.version : "")
                              + (model.description !== "" ? " – " + model.description : "")
                        elide: Text.ElideRight
                        color: row.detailColor
                    }
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    Button {
                        objectName: "loadOverlayButton"
                        visible: row.overlay !== null && !row.loaded
                        text: qsTr("Load") + GlobalSettings.emptyString
                        onClicked: {
                            GlobalMapHandler.loadOverlay(row.overlay)
                            mainWindow.requestOverlayUpdate()
                        }
                    }
                    Button {
                        objectName: "unloadOverlayButton"
                        visible: row.loaded
                        text: qsTr("Unload") + GlobalSettings.emptyString
                        onClicked: GlobalMapHandler.unloadOverlay(row.overlay)
                    }
                    // A loaded overlay is unloaded first. The type is read from the
                    // overlay: the list's role holds the enumeration in a form
                    // that equals none of its values.
                    Button {
                        objectName: "deleteOverlayButton"
                        visible: row.overlay !== null && !row.loaded
                                 && row.overlay.overlayType === AbstractOverlayProvider.OverlayType_OmbrelinDatabase
                        text: qsTr("Delete") + GlobalSettings.emptyString
                        // The overlay itself, not its row: the row may be gone by the answer.
                        onClicked: page.confirmDeletion({
                            "title": qsTr("Delete overlay") + GlobalSettings.emptyString,
                            "text": (GlobalMapHandler.deletingOverlayKeepsItsFile(row.overlay)
                                     // An overlay file of the user's is used where it lies, and stays there.
                                     ? qsTr("Delete the overlay \"%1\" from the list? Its file stays where it is.")
                                     : qsTr("Delete the overlay \"%1\" with its file?"))
                                    .arg(row.overlay.name) + GlobalSettings.emptyString,
                            "item": row.overlay, "list": overlayProviders, "name": row.overlay.name,
                            "target": GlobalMapHandler, "method": "deleteOverlay"
                        })
                    }
                }
            }
        }
    }

    Component {
        id: createView

        Item {
            id: creation
            property string iconSource: GlobalSettings.defaultWaypointIcon

            Column {
                anchors.fill: parent
                spacing: 10
                padding: 10
                Text {
                    width: parent.width - 20
                    wrapMode: Text.Wrap
                    text: qsTr("Every waypoint of a GPX or KML file becomes a marker of the new overlay, with the icon chosen here.")
                          + GlobalSettings.emptyString
                    color: GlobalAppStyle.textColor
                }
                TextField {
                    id: nameField
                    objectName: "overlayNameField"
                    width: 300
                    placeholderText: qsTr("Name of the overlay") + GlobalSettings.emptyString
                }
                Row {
                    spacing: 10
                    Image {
                        objectName: "overlayIcon"
                        width: 40
                        height: 40
                        fillMode: Image.PreserveAspectFit
                        source: GlobalSettings.convertIconPathToFullPath(creation.iconSource, true)
                    }
                    Button {
                        objectName: "chooseOverlayIconButton"
                        text: qsTr("Choose icon") + GlobalSettings.emptyString
                        onClicked: iconPicker.active = true
                    }
                }
                Button {
                    objectName: "createOverlayButton"
                    enabled: nameField.text.trim() !== "" && !GlobalMapHandler.showProgressIndicator
                    text: qsTr("Select track file and create") + GlobalSettings.emptyString
                    onClicked: GlobalMapHandler.createOverlayFromFile(
                                   GlobalSettings.convertIconPathToFullPath(creation.iconSource, true),
                                   nameField.text.trim())
                }
            }

            // The icon library, as the category editor offers it.
            Loader {
                id: iconPicker
                anchors.fill: parent
                active: false
                sourceComponent: IconPickerDialog {
                    onAccepted: {
                        creation.iconSource = selectedImageSource
                        iconPicker.active = false
                    }
                    onRejected: iconPicker.active = false
                }
            }
        }
    }
}
