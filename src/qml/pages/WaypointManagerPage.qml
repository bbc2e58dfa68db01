import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import eu.ombrelin 1.0
import QtPositioning 5.12
import "../components"

// The waypoints of one track: the list with check boxes, a new waypoint,
// the metadata page, sorting, filtering and deleting the checked ones.
ManagerPage {
    id: page

    property GpsTrack track: null
    // The waypoint that the window asked to edit (initialPushPage "waypointMetadata").
    property TrackWaypoint editedWaypoint: null
    readonly property var waypoints: track ? track.qmlWaypoints : null
    property int checkedCount: 0
    // The bounds of typed distances (long unit) and altitudes (short unit): beyond any place on earth.
    readonly property real longestDistance: 100000
    readonly property real highestAltitude: 100000

    function countChecked() {
        var n = 0
        for (var i = 0; waypoints && i < waypoints.count; ++i)
            n += waypoints.get(i).checked ? 1 : 0
        checkedCount = n
    }

    // Back to the list, its entry marked and its label the title, as a click on it does.
    function showList() {
        selectEntry(menuModel.indexOf(listEntry))
    }

    function editWaypoint(waypoint) {
        showView(metadataView, () => qsTr("Waypoint") + GlobalSettings.emptyString, {track: track, waypoint: waypoint})
    }

    // After save or cancel: back to the list, or away when the window asked so.
    function metadataFinished() {
        if (requestCloseOnSaveOrCancel)
            close()
        else
            showList()
    }

    function handleItemLoaded() {
        if (initialPushPage === "waypointMetadata" && editedWaypoint)
            Qt.callLater(editWaypoint, editedWaypoint)
    }

    BaseMenuItem {
        id: listEntry
        label: qsTr("Waypoint manager") + GlobalSettings.emptyString
        section: qsTr("Waypoints") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(waypointList, () => label)
        Component.onCompleted: page.menuModel.prepend(listEntry)
    }
    BaseMenuItem {
        id: importEntry
        label: qsTr("Import waypoints") + GlobalSettings.emptyString
        section: qsTr("Waypoints") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(importView, () => label)
        Component.onCompleted: page.menuModel.prepend(importEntry)
    }
    BaseMenuItem {
        id: newEntry
        label: qsTr("New waypoint") + GlobalSettings.emptyString
        section: qsTr("Waypoints") + GlobalSettings.emptyString
        onMenuTriggered: {
            var waypoint = GlobalMapHandler.createNewEmptyWaypoint()
            var centre = page.mainWindow ? page.mainWindow.mapItem.center : QtPositioning.coordinate()
            if (centre.isValid) {
                waypoint.latitude = centre.latitude
                waypoint.longitude = centre.longitude
            }
            page.editWaypoint(waypoint)
        }
        Component.onCompleted: page.menuModel.prepend(newEntry)
    }
    BaseMenuItem {
        id: sortEntry
        label: qsTr("Sort") + GlobalSettings.emptyString
        section: qsTr("Filter and search") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(sortView, () => label)
        Component.onCompleted: page.menuModel.prepend(sortEntry)
    }
    BaseMenuItem {
        id: filterEntry
        label: qsTr("Filter and search") + GlobalSettings.emptyString
        section: qsTr("Filter and search") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(filterView, () => label)
        Component.onCompleted: page.menuModel.prepend(filterEntry)
    }
    BaseMenuItem {
        id: deleteEntry
        label: qsTr("Delete") + GlobalSettings.emptyString
        section: qsTr("Misc") + GlobalSettings.emptyString
        visible: page.checkedCount > 0
        // The waypoints of the track checked when the answer comes; the list
        // changes once the database has let their rows go.
        onMenuTriggered: page.confirmDeletion({
            "title": qsTr("Delete") + GlobalSettings.emptyString,
            "text": qsTr("Delete the %Ln checked waypoint(s) with their photos and sound notes?", "", page.checkedCount),
            "item": page.track, "list": gpsTracks, "name": page.track.name,
            "target": GlobalMapHandler, "method": "deleteWaypoints", "args": [null, page.track]
        })
        Component.onCompleted: page.menuModel.prepend(deleteEntry)
    }

    Component {
        id: waypointList
        ListView {
            id: list
            objectName: "waypointList"
            clip: true
            // Only the waypoints that the filter shows have rows.
            model: ShownRowsModel {
                id: shownWaypoints
                source: page.waypoints
                shownRole: "qml_visible"
            }
            // The selected waypoint's row; none while the filter hides it.
            currentIndex: shownWaypoints.count, page.waypoints ? shownWaypoints.rowOf(page.waypoints.selectedIndex) : -1
            ScrollBar.vertical: ScrollBar {}
            delegate: SelectableRow {
                id: row
                objectName: "waypointRow"
                readonly property var waypoint: model.qtObject
                rowIndex: index
                selected: page.waypoints !== null && model.sourceRow === page.waypoints.selectedIndex
                width: list.width
                height: 56
                CheckBox {
                    id: check
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    checked: model.checked
                    onToggled: {
                        model.qtObject.checked = checked
                        page.countChecked()
                    }
                }
                Column {
                    anchors.left: check.right
                    anchors.right: buttons.left
                    anchors.verticalCenter: parent.verticalCenter
                    Text { width: parent.width; textFormat: Text.PlainText; text: model.name; elide: Text.ElideRight; font.pixelSize: 16; color: row.textColor }
                    Text {
                        objectName: "waypointDetails"
                        textFormat: Text.PlainText
                        width: parent.width
                        // A waypoint from a file without times has none to show.
                        text: (model.hasRecordedTime ? GlobalSettings.interfaceNotation.dateTime(model.time) : "-") + "  "
                              + GlobalMapHandler.getWaypointCategoryForId(model.wp_cat_id).name
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: row.textColor
                    }
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    Button { objectName: "waypointEditButton"; text: qsTr("Edit") + GlobalSettings.emptyString; onClicked: page.editWaypoint(model.qtObject) }
                    Button { text: qsTr("Clone") + GlobalSettings.emptyString; onClicked: GlobalMapHandler.cloneWaypoint(model.qtObject, page.track) }
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.leftMargin: check.width
                    anchors.rightMargin: buttons.width
                    onClicked: page.waypoints.selectedIndex = model.sourceRow
                }
            }
        }
    }

    Component {
        id: metadataView
        WaypointMetadataView {
            onFinished: page.metadataFinished()
        }
    }

    // The checked waypoints of another track are copied into this one.
    Component {
        id: importView
        ColumnLayout {
            id: importer
            property var source: null
            // The source was read only for this view and is released with it.
            property bool sourceFilled: false

            function release() {
                if (source && sourceFilled)
                    GlobalMapHandler.unloadWaypointsOfPage(source)
                source = null
                sourceFilled = false
            }
            function choose(track) {
                release()
                if (!track || track === page.track)
                    return
                sourceFilled = !track.loaded && !track.requiresUnload
                if (!GlobalMapHandler.loadWaypointsForPage(track)) {
                    sourceFilled = false
                    return
                }
                source = track
            }
            Component.onDestruction: release()

            PlainComboBox {
                objectName: "waypointImportSource"
                Layout.fillWidth: true
                Layout.margins: 10
                model: gpsTracks
                textRole: "name"
                currentIndex: -1
                displayText: currentIndex < 0 ? qsTr("Choose a track") + GlobalSettings.emptyString : currentText
                onActivated: importer.choose(gpsTracks.get(index))
            }
            ListView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: importer.source ? importer.source.qmlWaypoints : null
                delegate: PlainCheckBox {
                    objectName: "importWaypoint"
                    width: ListView.view.width
                    text: model.name
                    checked: model.checked
                    onToggled: model.qtObject.checked = checked
                }
            }
            Button {
                objectName: "importCheckedWaypointsButton"
                Layout.margins: 10
                enabled: importer.source !== null
                text: qsTr("Import checked waypoints") + GlobalSettings.emptyString
                // Back to the list once the copies are stored; a refusal keeps the view and its ticks.
                onClicked: GlobalMapHandler.importWaypointsBetweenTracks(importer.source, page.track)
            }
            Connections {
                target: GlobalMapHandler
                function onWaypointsCopied(track) {
                    if (track === page.track)
                        page.showList()
                }
            }
        }
    }

    Component {
        id: sortView
        ColumnLayout {
            spacing: 10
            ComboBox {
                objectName: "waypointSortCriteria"
                Layout.fillWidth: true
                Layout.margins: 10
                model: GlobalMapHandler.getSupportedWaypointSortCriteria()
                currentIndex: Math.min(Math.max(0, GlobalSettings.waypointSortCriteria), 3)
                onActivated: GlobalSettings.waypointSortCriteria = index
            }
            CheckBox {
                Layout.margins: 10
                text: qsTr("Ascending") + GlobalSettings.emptyString
                checked: GlobalSettings.waypointSortAscending !== 0
                onToggled: GlobalSettings.waypointSortAscending = checked ? 1 : 0
            }
            Button {
                objectName: "waypointSortButton"
                Layout.margins: 10
                text: qsTr("Sort") + GlobalSettings.emptyString
                onClicked: {
                    GlobalMapHandler.sortWaypoints(page.track)
                    page.showList()
                }
            }
            Item { Layout.fillHeight: true }
        }
    }

    Component {
        id: filterView
        GridLayout {
            id: filter
            // A bound is stored once it is a number in range; a condition whose bound is not offers no Apply.
            readonly property bool valid: (!GlobalSettings.waypointFilterDistanceChecked
                                           || (fromDistanceField.acceptable && toDistanceField.acceptable))
                                          && (!GlobalSettings.waypointFilterAltitudeChecked
                                              || (fromAltitudeField.acceptable && toAltitudeField.acceptable))
                                          && (!GlobalSettings.waypointFilterDateChecked
                                              || (fromDateField.acceptable && toDateField.acceptable))
            columns: 3
            columnSpacing: 10
            CheckBox { checked: GlobalSettings.waypointFilterNameChecked; onToggled: GlobalSettings.waypointFilterNameChecked = checked }
            Label { text: qsTr("Name") + GlobalSettings.emptyString }
            TextField { Layout.fillWidth: true; text: GlobalSettings.waypointFilterName; onEditingFinished: GlobalSettings.waypointFilterName = text }

            CheckBox { objectName: "waypointFilterCategoryCheck"; checked: GlobalSettings.waypointFilterCategoryIdChecked; onToggled: GlobalSettings.waypointFilterCategoryIdChecked = checked }
            Label { text: qsTr("Category") + GlobalSettings.emptyString }
            CategoryBox {
                objectName: "waypointFilterCategoryBox"
                Layout.fillWidth: true
                categories: waypointCategoryModel
                categoryId: GlobalSettings.waypointFilterCategoryId
                onActivated: GlobalSettings.waypointFilterCategoryId = selectedId()
            }

            CheckBox { checked: GlobalSettings.waypointFilterDistanceChecked; onToggled: GlobalSettings.waypointFilterDistanceChecked = checked }
            Label { textFormat: Text.PlainText; text: qsTr("Distance (%1)").arg(MapUnitsHandler.getLongDistanceString()) + GlobalSettings.emptyString }
            RowLayout {
                NumberField {
                    id: fromDistanceField
                    objectName: "waypointFilterFromDistanceField"
                    Layout.fillWidth: true
                    from: 0
                    to: page.longestDistance
                    decimals: 3
                    value: GlobalSettings.waypointFilterFromDistance
                    onEditingFinished: if (acceptable) GlobalSettings.waypointFilterFromDistance = number
                }
                NumberField {
                    id: toDistanceField
                    objectName: "waypointFilterToDistanceField"
                    Layout.fillWidth: true
                    from: 0
                    to: page.longestDistance
                    decimals: 3
                    value: GlobalSettings.waypointFilterToDistance
                    onEditingFinished: if (acceptable) GlobalSettings.waypointFilterToDistance = number
                }
            }

            CheckBox { checked: GlobalSettings.waypointFilterAltitudeChecked; onToggled: GlobalSettings.waypointFilterAltitudeChecked = checked }
            Label { textFormat: Text.PlainText; text: qsTr("Altitude (%1)").arg(MapUnitsHandler.getShortDistanceString()) + GlobalSettings.emptyString }
            RowLayout {
                NumberField {
                    id: fromAltitudeField
                    objectName: "waypointFilterFromAltitudeField"
                    Layout.fillWidth: true
                    from: -page.highestAltitude
                    to: page.highestAltitude
                    value: GlobalSettings.waypointFilterFromAltitude
                    onEditingFinished: if (acceptable) GlobalSettings.waypointFilterFromAltitude = number
                }
                NumberField {
                    id: toAltitudeField
                    objectName: "waypointFilterToAltitudeField"
                    Layout.fillWidth: true
                    from: -page.highestAltitude
                    to: page.highestAltitude
                    value: GlobalSettings.waypointFilterToAltitude
                    onEditingFinished: if (acceptable) GlobalSettings.waypointFilterToAltitude = number
                }
            }

            CheckBox { objectName: "waypointFilterDateCheck"; checked: GlobalSettings.waypointFilterDateChecked; onToggled: GlobalSettings.waypointFilterDateChecked = checked }
            Label { text: qsTr("Date") + GlobalSettings.emptyString }
            // Dates and times in the interface language's short form, as the list shows them.
            RowLayout {
                DateField {
                    id: fromDateField
                    objectName: "waypointFilterFromDateField"
                    Layout.fillWidth: true
                    value: GlobalSettings.waypointFilterFromDate
                    inUse: GlobalSettings.waypointFilterDateChecked
                    onEditingFinished: if (acceptable) GlobalSettings.waypointFilterFromDate = date
                }
                DateField {
                    id: toDateField
                    objectName: "waypointFilterToDateField"
                    Layout.fillWidth: true
                    value: GlobalSettings.waypointFilterToDate
                    inUse: GlobalSettings.waypointFilterDateChecked
                    onEditingFinished: if (acceptable) GlobalSettings.waypointFilterToDate = date
                }
            }

            RowLayout {
                Layout.columnSpan: 3
                Button {
                    objectName: "waypointApplyFilterButton"
                    text: qsTr("Apply filter") + GlobalSettings.emptyString
                    enabled: filter.valid
                    onClicked: {
                        GlobalMapHandler.applyWaypointFilter(page.track)
                        page.showList()
                    }
                }
                Button {
                    objectName: "waypointShowAllButton"
                    text: qsTr("Show all") + GlobalSettings.emptyString
                    onClicked: {
                        GlobalMapHandler.removeWaypointFilter(page.track)
                        page.showList()
                    }
                }
            }
            Item { Layout.fillHeight: true; Layout.columnSpan: 3 }
        }
    }

    // Deleted waypoints leave the list once their rows have gone.
    Connections {
        target: page.waypoints
        function onCountChanged() { page.countChecked() }
    }

    // A track that is not open in the map holds no waypoints: the page reads
    // them for as long as it shows them.
    Component.onCompleted: {
        if (track)
            GlobalMapHandler.loadWaypointsForPage(track)
        countChecked()
    }
    Component.onDestruction: {
        if (track)
            GlobalMapHandler.unloadWaypointsOfPage(track)
    }
}
