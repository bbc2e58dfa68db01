import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "components"
import "pages"
import "components/EditedRecord.js" as EditedRecord

// The map library: the installed maps, to show as the map ("1") or as the
// overlay ("2"), to edit, clone and delete; offline maps imported from a
// file, new online maps and multi-maps; the map catalogue of our server.
ManagerPage {
    id: page

    // Shows @p map in @p layer; the base map opens where it was last seen.
    function loadMap(map, layer) {
        page.mainWindow.saveMapPosition()
        if (layer === 0)
            GlobalMapHandler.loadMap(map, 0, map.getLastPositionAsGeoCoordinate(), Math.round(map.lastZoom))
        else
            GlobalMapHandler.loadMap(map, layer)
    }

    function editMap(map, title) {
        if (map.mapType === MapFileObject.MapType_MapsforgeMultimap)
            page.showView(multimapEditor, title, {map: map})
        else if (map.isOnlineMap())
            page.showView(onlineMapEditor, title, {map: map})
        else
            page.showView(offlineMapEditor, title, {map: map})
    }

    function showList() {
        page.selectEntry(0)
    }

    // Stores @p values typed in an editor into @p map; the list shows again
    // once the database took them, else the editor stays with what was typed.
    function saveMap(map, values) {
        if (EditedRecord.store(map, values, function (record) { return GlobalMapHandler.saveMapObject(record) }))
            page.showList()
    }

    BaseMenuItem {
        id: mapsEntry
        label: qsTr("Maps") + GlobalSettings.emptyString
        section: qsTr("Maps") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(mapList, () => label)
        Component.onCompleted: page.menuModel.prepend(mapsEntry)
    }
    BaseMenuItem {
        id: importEntry
        label: qsTr("Import offline map") + GlobalSettings.emptyString
        section: qsTr("Maps") + GlobalSettings.emptyString
        onMenuTriggered: {
            // The list shows the imported map, first and selected, once the import ends.
            page.showList()
            GlobalMapHandler.openOfflineMapImport()
        }
        Component.onCompleted: page.menuModel.prepend(importEntry)
    }
    BaseMenuItem {
        id: addOnlineEntry
        label: qsTr("Add online map") + GlobalSettings.emptyString
        section: qsTr("Maps") + GlobalSettings.emptyString
        onMenuTriggered: page.editMap(GlobalMapHandler.createNewEmptyOnlineMapFileObject(), () => label)
        Component.onCompleted: page.menuModel.prepend(addOnlineEntry)
    }
    BaseMenuItem {
        id: addMultimapEntry
        label: qsTr("Add mapsforge multi-map") + GlobalSettings.emptyString
        section: qsTr("Maps") + GlobalSettings.emptyString
        onMenuTriggered: page.editMap(GlobalMapHandler.createNewEmptyMapsforgeMultiFileObject(), () => label)
        Component.onCompleted: page.menuModel.prepend(addMultimapEntry)
    }

    BaseMenuItem {
        id: mapCatalogueEntry
        label: qsTr("Mapsforge basic") + GlobalSettings.emptyString
        section: qsTr("Downloads") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(mapCatalogue, () => label)
        Component.onCompleted: page.menuModel.prepend(mapCatalogueEntry)
    }

    // The maps of our server's catalogue; each visit has a catalogue of its own.
    Component {
        id: mapCatalogue
        ProductDownloadPage {
            objectName: "mapCataloguePage"
            catalogue: GlobalMapHandler.createMapInfoDownloader()
            Component.onDestruction: {
                GlobalMapHandler.setCancelableProcessNull()
                catalogue.destroy()
            }
        }
    }

    BaseMenuItem {
        id: mapsforgeServerEntry
        label: qsTr("Mapsforge advanced") + GlobalSettings.emptyString
        section: qsTr("Downloads") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(mapsforgeServer, () => label)
        Component.onCompleted: page.menuModel.prepend(mapsforgeServerEntry)
    }

    // Every map of the Mapsforge server by folder; a queued map shows in the download queue.
    Component {
        id: mapsforgeServer
        MapsforgeServerPage {
            objectName: "mapsforgeServerPage"
            onDownloadQueued: page.selectEntry(page.menuModel.indexOf(fileDownloadEntry))
        }
    }

    BaseMenuItem {
        id: fileDownloadEntry
        label: qsTr("File download") + GlobalSettings.emptyString
        section: qsTr("Downloads") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(fileDownloadView, () => label)
        Component.onCompleted: page.menuModel.prepend(fileDownloadEntry)
    }

    // A link to a map handed to the program opens the queue it went into.
    function handleItemLoaded() {
        if (initialPushPage === "fileDownload")
            Qt.callLater(page.selectEntry, page.menuModel.indexOf(fileDownloadEntry))
    }

    Component {
        id: fileDownloadView
        FileDownloadPage {
            objectName: "fileDownloadPage"
            defaultType: BackgroundDownloadItem.Type_MapCustom
        }
    }

    // A loaded map moves the view to its place and closes the page.
    Connections {
        target: GlobalMapHandler
        function onMapLoaded(loadedMap, coordinate, zoom, boundingBox) {
            if (page.mainWindow)
                page.mainWindow.showMap(loadedMap, coordinate, zoom, boundingBox)
            page.close()
        }
    }

    Component {
        id: mapList

        Item {
            LibraryList {
                id: list
                objectName: "mapList"
                anchors.fill: parent
                anchors.bottomMargin: clearAllButton.height + 10
                enabled: !GlobalMapHandler.showProgressIndicator
                model: mapsList

                delegate: LibraryRow {
                    id: row
                    objectName: "mapRow"
                    readonly property var map: model.qtObject
                    readonly property bool inLayer0: model.dbRowId === GlobalSettings.lastMapId
                    readonly property bool inLayer1: model.dbRowId === GlobalSettings.lastOverlayMapId
                    // What the row's "…" menu offers for this map besides "Edit".
                    // A deleted map's row reads its record until the row goes.
                    readonly property bool clonable: map !== null && map.isOnlineMap()
                    readonly property bool deletable: !inLayer0 && !inLayer1

                    rowIndex: index

                    Text {
                        id: marks
                        textFormat: Text.PlainText
                        objectName: "layerMarks"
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
                            objectName: "mapName"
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
                            text: row.map !== null ? row.map.getMapTypeString() : ""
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
                            objectName: "loadAsMapButton"
                            text: qsTr("Map") + GlobalSettings.emptyString
                            onClicked: page.loadMap(row.map, 0)
                        }
                        Button {
                            objectName: "loadAsOverlayButton"
                            text: qsTr("Overlay") + GlobalSettings.emptyString
                            onClicked: page.loadMap(row.map, 1)
                        }
                        Button {
                            objectName: "mapActionsButton"
                            text: "…"
                            onClicked: actions.popup()
                        }
                    }

                    RowMenu {
                        id: actions
                        objectName: "mapActionsMenu"
                        listView: list
                        MenuItem {
                            text: qsTr("Edit") + GlobalSettings.emptyString
                            onTriggered: page.editMap(row.map, text)
                        }
                        MenuItem {
                            text: qsTr("Clone") + GlobalSettings.emptyString
                            enabled: row.clonable
                            visible: enabled
                            height: enabled ? implicitHeight : 0
                            onTriggered: GlobalMapHandler.cloneMap(row.map)
                        }
                        MenuItem {
                            text: qsTr("Clear cache") + GlobalSettings.emptyString
                            enabled: model.supportsCaching
                            visible: enabled
                            height: enabled ? implicitHeight : 0
                            onTriggered: GlobalMapHandler.clearMapCache(row.map)
                        }
                        MenuItem {
                            text: qsTr("Delete") + GlobalSettings.emptyString
                            enabled: row.deletable
                            visible: enabled
                            height: enabled ? implicitHeight : 0
                            // The map itself, not its row: the row may be gone by the answer.
                            onTriggered: page.confirmDeletion({
                                "title": qsTr("Delete map") + GlobalSettings.emptyString,
                                "text": (GlobalMapHandler.deletingMapKeepsItsFile(row.map)
                                         // A map file of the user's is used where it lies, and stays there.
                                         ? qsTr("Delete the map \"%1\" from the list? Its map file stays where it is.")
                                         : qsTr("Delete the map \"%1\" with its files?"))
                                        .arg(model.name) + GlobalSettings.emptyString,
                                "item": row.map, "list": mapsList, "name": model.name,
                                "target": GlobalMapHandler, "method": "deleteMap"
                            })
                        }
                    }
                }
            }

            Button {
                id: clearAllButton
                objectName: "clearAllCachesButton"
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottomMargin: 5
                text: qsTr("Clear cache of all unloaded maps") + GlobalSettings.emptyString
                enabled: !GlobalMapHandler.showProgressIndicator
                // A click leaves the keys with the list.
                focusPolicy: Qt.NoFocus
                onClicked: GlobalMapHandler.clearMapCache()
            }
        }
    }

    // Online, overlay and WMS maps: written into the record only on "Save".
    Component {
        id: onlineMapEditor

        SettingsView {
            id: editor
            objectName: "onlineMapEditor"
            property var map
            readonly property bool valid: header.name !== "" && urlField.text.trim() !== ""
                                          && minZoomBox.acceptable && maxZoomBox.acceptable

            // The fields start from the map's values.
            Component.onCompleted: {
                urlField.text = map.mapFilePath
                projectionBox.currentIndex = map.mapProjection
                attributionField.text = map.attribution
                userAgentField.text = map.userAgent
                minZoomBox.value = map.minZoom
                maxZoomBox.value = map.maxZoom
                cachingSwitch.checked = map.supportsCaching
            }

            MapNameAndType { id: header; map: editor.map }
            Label { text: qsTr("Tile address, with {x}, {y} and {z}, or the WMS request") + GlobalSettings.emptyString }
            TextField { id: urlField; objectName: "mapUrlField"; width: parent.width }
            Label { text: qsTr("Projection") + GlobalSettings.emptyString }
            ComboBox {
                id: projectionBox
                objectName: "mapProjectionBox"
                width: parent.width
                model: GlobalMapHandler.getSupportedMapProjections()
            }
            Label { text: qsTr("Attribution") + GlobalSettings.emptyString }
            TextField { id: attributionField; width: parent.width }
            Label { text: qsTr("User agent") + GlobalSettings.emptyString }
            TextField { id: userAgentField; width: parent.width }
            Label { text: qsTr("Zoom levels") + GlobalSettings.emptyString }
            Row {
                spacing: 10
                NumberSpinBox { id: minZoomBox; objectName: "mapMinZoomBox"; from: 0; to: 22 }
                NumberSpinBox { id: maxZoomBox; objectName: "mapMaxZoomBox"; from: 0; to: 22 }
            }
            Switch {
                id: cachingSwitch
                text: qsTr("Keep tiles in a cache") + GlobalSettings.emptyString
            }
            Row {
                spacing: 10
                Button {
                    text: qsTr("Cancel") + GlobalSettings.emptyString
                    onClicked: page.showList()
                }
                Button {
                    objectName: "mapSaveButton"
                    text: qsTr("Save") + GlobalSettings.emptyString
                    enabled: editor.valid
                    onClicked: page.saveMap(editor.map, {
                        name: header.name,
                        mapType: header.mapType,
                        mapFilePath: urlField.text.trim(),
                        mapProjection: projectionBox.currentIndex,
                        attribution: attributionField.text,
                        userAgent: userAgentField.text,
                        minZoom: Math.min(minZoomBox.value, maxZoomBox.value),
                        maxZoom: Math.max(minZoomBox.value, maxZoomBox.value),
                        supportsCaching: cachingSwitch.checked
                    })
                }
            }
        }
    }

    // Maps of one file (Mapsforge, MBTiles, Locus) and hillshading: written
    // into the record only on "Save". Below, what the map file told at the
    // import; "Refresh metadata" reads a Mapsforge map's file anew in the
    // background, and "Save" stores what it read.
    Component {
        id: offlineMapEditor

        SettingsView {
            id: editor
            objectName: "offlineMapEditor"
            property var map
            readonly property var box: map.boundingBox

            // The fields start from the map's values.
            Component.onCompleted: {
                commentsField.text = map.comments
                attributionField.text = map.attribution
            }

            MapNameAndType { id: header; map: editor.map }
            Label { text: qsTr("Description") + GlobalSettings.emptyString }
            TextField { id: commentsField; objectName: "mapCommentsField"; width: parent.width }
            Label { text: qsTr("Attribution") + GlobalSettings.emptyString }
            TextField { id: attributionField; width: parent.width }

            // What the map file told: the row's name, caption and value.
            Repeater {
                model: [
                    { name: "mapFile", caption: qsTr("File") + GlobalSettings.emptyString, value: editor.map.mapFilePath },
                    { name: "mapSize", caption: qsTr("Size") + GlobalSettings.emptyString,
                      value: GlobalSettings.interfaceNotation.fileSize(editor.map.filesize) },
                    { name: "mapDate", caption: qsTr("Date") + GlobalSettings.emptyString,
                      value: GlobalSettings.interfaceNotation.dateTime(editor.map.timeModified) },
                    { name: "mapZoom", caption: qsTr("Zoom levels") + GlobalSettings.emptyString,
                      value: editor.map.minZoom + " – " + editor.map.maxZoom },
                    // North-west and south-east corner.
                    { name: "mapArea", caption: qsTr("Area") + GlobalSettings.emptyString,
                      value: GlobalSettings.interfaceNotation.coordinate(editor.box.topLeft.latitude, editor.box.topLeft.longitude, 5)
                             + " – "
                             + GlobalSettings.interfaceNotation.coordinate(editor.box.bottomRight.latitude,
                                                                         editor.box.bottomRight.longitude, 5) },
                    { name: "mapLanguages", caption: qsTr("Languages") + GlobalSettings.emptyString, value: editor.map.languages }
                ]
                delegate: Row {
                    objectName: modelData.name
                    readonly property string value: modelData.value
                    width: parent.width
                    spacing: 15
                    Label {
                        width: 140
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        text: modelData.caption
                    }
                    Label {
                        width: parent.width - 155
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAnywhere
                        text: modelData.value
                    }
                }
            }
            Button {
                objectName: "refreshMapButton"
                visible: editor.map.mapType === MapFileObject.MapType_Mapsforge
                text: qsTr("Refresh metadata") + GlobalSettings.emptyString
                onClicked: GlobalMapHandler.refreshMap(editor.map)
            }
            Row {
                spacing: 10
                Button {
                    text: qsTr("Cancel") + GlobalSettings.emptyString
                    onClicked: page.showList()
                }
                Button {
                    objectName: "mapSaveButton"
                    text: qsTr("Save") + GlobalSettings.emptyString
                    enabled: header.name !== ""
                    onClicked: page.saveMap(editor.map, {
                        name: header.name,
                        mapType: header.mapType,
                        comments: commentsField.text,
                        attribution: attributionField.text
                    })
                }
            }
        }
    }

    // A multi-map: its name, its type and the Mapsforge maps it draws together.
    Component {
        id: multimapEditor

        Item {
            id: editor
            objectName: "multimapEditor"
            property var map
            // The members as chosen; they start from the map's.
            property string members
            property bool picking: false

            Component.onCompleted: members = map.mapFilePath

            SettingsView {
                anchors.fill: parent
                visible: !editor.picking

                MapNameAndType { id: header; map: editor.map }
                Label {
                    objectName: "memberCount"
                    textFormat: Text.PlainText
                    text: qsTr("%Ln map(s)", "", editor.members === "" ? 0 : editor.members.split(",").length)
                          + GlobalSettings.emptyString
                }
                Button {
                    objectName: "pickMembersButton"
                    text: qsTr("Select mapsforge maps") + GlobalSettings.emptyString
                    onClicked: {
                        GlobalMapHandler.updateCheckedStateForMultimapList(editor.members)
                        editor.picking = true
                    }
                }
                Row {
                    spacing: 10
                    Button {
                        text: qsTr("Cancel") + GlobalSettings.emptyString
                        onClicked: page.showList()
                    }
                    Button {
                        objectName: "multimapSaveButton"
                        text: qsTr("Save") + GlobalSettings.emptyString
                        enabled: header.name !== "" && editor.members !== ""
                        onClicked: page.saveMap(editor.map, {
                            name: header.name,
                            mapType: header.mapType,
                            mapFilePath: editor.members
                        })
                    }
                }
            }

            Item {
                anchors.fill: parent
                visible: editor.picking

                Label {
                    id: pickerTitle
                    x: 15
                    height: 40
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Select mapsforge maps") + GlobalSettings.emptyString
                    font.bold: true
                }
                ListView {
                    id: memberList
                    objectName: "memberList"
                    anchors.top: pickerTitle.bottom
                    anchors.bottom: pickerButtons.top
                    width: parent.width
                    clip: true
                    model: mapsList
                    delegate: PlainCheckBox {
                        objectName: "memberBox"
                        // Read from the record: the role gives the type as a value that equals no number.
                        readonly property bool mapsforge: model.qtObject !== null
                                                          && model.qtObject.mapType === MapFileObject.MapType_Mapsforge
                        visible: mapsforge
                        height: mapsforge ? implicitHeight : 0
                        width: memberList.width
                        text: model.name
                        checked: model.checked
                        onToggled: model.qtObject.checked = checked
                    }
                }
                Row {
                    id: pickerButtons
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 10
                    Button {
                        text: qsTr("Cancel") + GlobalSettings.emptyString
                        onClicked: editor.picking = false
                    }
                    Button {
                        objectName: "membersSaveButton"
                        text: qsTr("Save") + GlobalSettings.emptyString
                        onClicked: {
                            editor.members = GlobalMapHandler.getMultimapListFromCheckedState()
                            editor.picking = false
                        }
                    }
                }
            }
        }
    }
}
