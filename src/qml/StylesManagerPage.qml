import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "components"
import "pages"
import "components/EditedRecord.js" as EditedRecord

// The render styles: the style of the map ("1") and of the overlay ("2"),
// and another style for a map that takes it; styles imported from a theme or
// an archive, downloaded from our server's catalogue, edited, cloned and
// deleted with their files.
ManagerPage {
    id: page

    BaseMenuItem {
        id: stylesEntry
        label: qsTr("Styles") + GlobalSettings.emptyString
        section: qsTr("Styles") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(styleList, () => label)
        Component.onCompleted: page.menuModel.prepend(stylesEntry)
    }
    BaseMenuItem {
        id: importEntry
        label: qsTr("Import style") + GlobalSettings.emptyString
        section: qsTr("Styles") + GlobalSettings.emptyString
        onMenuTriggered: {
            // The list shows the imported styles, the last first and selected, once the import ends.
            page.showList()
            GlobalMapHandler.importMapStyle()
        }
        Component.onCompleted: page.menuModel.prepend(importEntry)
    }
    BaseMenuItem {
        id: downloadEntry
        label: qsTr("Download styles") + GlobalSettings.emptyString
        section: qsTr("Styles") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(styleCatalogue, () => label)
        Component.onCompleted: page.menuModel.prepend(downloadEntry)
    }

    function showList() {
        page.selectEntry(0)
    }

    // A clone is stored before a layer takes it: the layer is remembered by
    // the style's row, and an unstored clone would be gone at the next start.
    function loadStyle(style, layer) {
        if (style.dbRowId < 1 && !GlobalMapHandler.saveStyle(style))
            return
        GlobalMapHandler.openMapStyle(style, layer)
    }

    // The styles of our server's catalogue; a downloaded one is imported. Each
    // visit has a catalogue of its own.
    Component {
        id: styleCatalogue
        StyleDownloadPage {
            objectName: "styleCataloguePage"
            downloader: GlobalMapHandler.createMapStyleDownloader()
            Component.onDestruction: {
                GlobalMapHandler.setCancelableProcessNull()
                downloader.destroy()
            }
        }
    }

    // A Mapsforge style's name and the layer and overlays of its theme's style menu.
    Component {
        id: styleEditor

        SettingsView {
            id: editor
            objectName: "styleEditor"
            property var style
            readonly property var settings: style.mapsforgeSettings
            readonly property bool hasMenu: settings.isInitialized()

            Label { text: qsTr("Name") + GlobalSettings.emptyString }
            TextField {
                id: nameField
                objectName: "styleNameField"
                width: parent.width
                // Filled once: it keeps what was typed when the database refuses the style.
                Component.onCompleted: text = editor.style.name
            }
            Label {
                visible: editor.hasMenu
                text: qsTr("Layer") + GlobalSettings.emptyString
            }
            PlainComboBox {
                id: layerBox
                objectName: "styleLayerBox"
                visible: editor.hasMenu
                width: parent.width
                model: editor.hasMenu ? editor.settings.getLayers(GlobalSettings.preferedLanguage) : []
                currentIndex: editor.hasMenu ? Math.max(0, editor.settings.getIndexForSelectedLayerId()) : -1
                onCurrentIndexChanged: {
                    if (editor.hasMenu && currentIndex >= 0)
                        editor.settings.getOverlaysForLayer(currentIndex, GlobalSettings.preferedLanguage)
                }
            }
            Repeater {
                model: editor.hasMenu ? editor.settings.overlays : null
                delegate: PlainCheckBox {
                    objectName: "styleOverlayBox"
                    text: model.value
                    checked: model.checked
                    onToggled: model.qtObject.checked = checked
                }
            }
            Row {
                spacing: 10
                Button {
                    objectName: "styleCancelButton"
                    text: qsTr("Cancel") + GlobalSettings.emptyString
                    onClicked: page.showList()
                }
                Button {
                    objectName: "styleSaveButton"
                    text: qsTr("Save") + GlobalSettings.emptyString
                    enabled: nameField.text.trim() !== ""
                    onClicked: {
                        var style = editor.style
                        if (editor.hasMenu)
                            editor.settings.updateSelectedSettings(layerBox.currentIndex)
                        if (!EditedRecord.store(style, {name: nameField.text.trim()},
                                                function (record) { return GlobalMapHandler.saveStyle(record) }))
                            return
                        // The layers that draw with the style draw anew.
                        if (style.dbRowId === GlobalSettings.lastMapStyleId)
                            GlobalMapHandler.resetStyle(0)
                        if (style.dbRowId === GlobalSettings.lastOverlayStyleId)
                            GlobalMapHandler.resetStyle(1)
                        page.showList()
                    }
                }
            }
        }
    }

    Component {
        id: styleList

        Item {
            LibraryList {
                id: list
                objectName: "styleList"
                anchors.fill: parent
                anchors.bottomMargin: removeEmptyButton.height + 10
                enabled: !GlobalMapHandler.showProgressIndicator
                model: mapStyles

                delegate: LibraryRow {
                    id: row
                    objectName: "styleRow"
                    // Null once the style is deleted, while the row is on its way out.
                    readonly property var style: model.qtObject
                    // An unsaved clone (row id -1) is no layer's style, whatever "none" (-1) the settings hold.
                    readonly property bool inLayer0: model.dbRowId > 0 && model.dbRowId === GlobalSettings.lastMapStyleId
                    readonly property bool inLayer1: model.dbRowId > 0 && model.dbRowId === GlobalSettings.lastOverlayStyleId
                    // A Mapsforge style draws every map that takes styles, a
                    // multi-map as a Mapsforge map; a layer takes it while it
                    // shows such a map with another style.
                    readonly property bool mapsforgeStyle: style !== null && style.mapType === MapFileObject.MapType_Mapsforge
                    readonly property bool forMap: mapsforgeStyle && GlobalMapHandler.mapNormal !== null
                                                   && GlobalMapHandler.mapNormal.supportsStyling && !inLayer0
                    readonly property bool forOverlay: mapsforgeStyle && GlobalMapHandler.mapOverlay !== null
                                                       && GlobalMapHandler.mapOverlay.supportsStyling && !inLayer1

                    rowIndex: index

                    Text {
                        id: marks
                        objectName: "styleMarks"
                        textFormat: Text.PlainText
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 30
                        text: (row.inLayer0 ? "1" : "") + (row.inLayer1 ? "2" : "")
                        font.bold: true
                        color: row.markColor
                    }
                    Column {
                        anchors.left: marks.right
                        anchors.right: buttons.left
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            objectName: "styleName"
                            textFormat: Text.PlainText
                            width: parent.width
                            text: model.name
                            elide: Text.ElideRight
                            font.pixelSize: 16
                            color: row.textColor
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: row.style ? row.style.getMapTypeString() : ""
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
                            objectName: "loadAsMapStyleButton"
                            visible: row.forMap
                            text: qsTr("Load as map style") + GlobalSettings.emptyString
                            onClicked: page.loadStyle(row.style, 0)
                        }
                        Button {
                            objectName: "loadAsOverlayStyleButton"
                            visible: row.forOverlay
                            text: qsTr("Load as overlay style") + GlobalSettings.emptyString
                            onClicked: page.loadStyle(row.style, 1)
                        }
                        Button {
                            objectName: "styleActionsButton"
                            text: "…"
                            onClicked: actions.popup()
                        }
                    }

                    RowMenu {
                        id: actions
                        objectName: "styleActionsMenu"
                        listView: list
                        MenuItem {
                            objectName: "editStyleEntry"
                            text: qsTr("Edit") + GlobalSettings.emptyString
                            enabled: row.mapsforgeStyle
                            visible: enabled
                            height: enabled ? implicitHeight : 0
                            onTriggered: {
                                GlobalMapHandler.initStyleSettings(row.style)
                                page.showView(styleEditor, text, {style: row.style})
                            }
                        }
                        MenuItem {
                            objectName: "cloneStyleEntry"
                            text: qsTr("Clone") + GlobalSettings.emptyString
                            onTriggered: GlobalMapHandler.cloneStyle(row.style)
                        }
                        MenuItem {
                            objectName: "deleteStyleEntry"
                            text: qsTr("Delete") + GlobalSettings.emptyString
                            // A layer's current style stays.
                            enabled: !row.inLayer0 && !row.inLayer1
                            visible: enabled
                            height: enabled ? implicitHeight : 0
                            // The style itself, not its row: the row may be gone by the answer.
                            onTriggered: page.confirmDeletion({
                                "title": qsTr("Delete style") + GlobalSettings.emptyString,
                                "text": (GlobalMapHandler.deletingStyleRemovesFiles(row.style)
                                         ? qsTr("Delete the style \"%1\" with its files?")
                                         // A theme of the user's is used where it lies, and stays there.
                                         : qsTr("Delete the style \"%1\" from the list? Its theme file and the files beside it stay where they are."))
                                        .arg(model.name) + GlobalSettings.emptyString,
                                "item": row.style, "list": mapStyles, "name": model.name,
                                "target": GlobalMapHandler, "method": "deleteStyle"
                            })
                        }
                    }
                }
            }

            Button {
                id: removeEmptyButton
                objectName: "removeEmptyStylesButton"
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottomMargin: 5
                text: qsTr("Remove styles whose theme file is gone") + GlobalSettings.emptyString
                enabled: !GlobalMapHandler.showProgressIndicator
                onClicked: GlobalMapHandler.removeEmptyStyles()
            }
        }
    }
}
