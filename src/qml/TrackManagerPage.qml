import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "components"

// The track manager: the list of stored tracks ("gpsTracks") with its
// sorting and filter, the import of track files, new tracks, and the export,
// deletion and combination of the ticked tracks. Each sub-page is a view of
// its own file in pages/.
ManagerPage {
    id: page

    // Ticked tracks that the filter shows (export and combination take
    // those), and ticked tracks of the whole list that deletion takes: all
    // but the track being recorded, which stays.
    property int checkedVisibleCount: 0
    property int checkedCount: 0
    // The track that the window asked to edit (initialPushPage "trackMetadata"):
    // a new track that records once saved.
    property var editedTrack: null

    function handleItemLoaded() {
        if (initialPushPage === "trackMetadata" && editedTrack)
            Qt.callLater(editTrack, editedTrack, newTrackEntry.label)
    }

    function countChecked() {
        var visible = 0
        var all = 0
        for (var row = 0; row < gpsTracks.count; ++row) {
            var track = gpsTracks.get(row)
            if (track.checked) {
                if (!(LocationManager.isRecording && track.dbRowId === GlobalSettings.currentTrackId))
                    ++all
                if (track.visible)
                    ++visible
            }
        }
        checkedVisibleCount = visible
        checkedCount = all
    }

    function showList() {
        page.selectEntry(0)
    }

    // Shows the view in pages/@p file, titled @p title, with @p properties.
    function showSubPage(file, title, properties) {
        var values = properties || {}
        values.page = page
        page.showView(Qt.resolvedUrl("pages/" + file), title, values)
    }

    function editTrack(track, title) {
        showSubPage("TrackMetadataView.qml", title, {track: track})
    }

    // The metadata view was saved or cancelled.
    function editingDone() {
        if (requestCloseOnSaveOrCancel)
            close()
        else
            showList()
    }

    function reportError(message) {
        page.mainWindow.showMessage(GlobalLanguageHandler.errorTitle, message)
    }

    BaseMenuItem {
        id: listEntry
        label: qsTr("Track manager") + GlobalSettings.emptyString
        section: qsTr("Tracks and routes") + GlobalSettings.emptyString
        onMenuTriggered: page.showSubPage("TrackListView.qml", () => label)
        Component.onCompleted: page.menuModel.prepend(listEntry)
    }
    BaseMenuItem {
        id: importEntry
        label: qsTr("Import track(s)") + GlobalSettings.emptyString
        section: qsTr("Tracks and routes") + GlobalSettings.emptyString
        onMenuTriggered: {
            page.showList()
            gpsTracks.importTracks()
        }
        Component.onCompleted: page.menuModel.prepend(importEntry)
    }
    BaseMenuItem {
        id: newTrackEntry
        label: qsTr("New empty track") + GlobalSettings.emptyString
        section: qsTr("Tracks and routes") + GlobalSettings.emptyString
        onMenuTriggered: page.editTrack(gpsTracks.createNewEmptyTrack(), () => label)
        Component.onCompleted: page.menuModel.prepend(newTrackEntry)
    }
    BaseMenuItem {
        id: sortEntry
        label: qsTr("Sort") + GlobalSettings.emptyString
        section: qsTr("Filter and search") + GlobalSettings.emptyString
        onMenuTriggered: page.showSubPage("TrackSortView.qml", () => label)
        Component.onCompleted: page.menuModel.prepend(sortEntry)
    }
    BaseMenuItem {
        id: filterEntry
        label: qsTr("Filter and search") + GlobalSettings.emptyString
        section: qsTr("Filter and search") + GlobalSettings.emptyString
        onMenuTriggered: page.showSubPage("TrackFilterView.qml", () => label)
        Component.onCompleted: page.menuModel.prepend(filterEntry)
    }
    BaseMenuItem {
        id: exportEntry
        label: qsTr("Export") + GlobalSettings.emptyString
        section: qsTr("Misc") + GlobalSettings.emptyString
        visible: page.checkedVisibleCount > 0
        onMenuTriggered: page.showSubPage("TrackExportView.qml", () => label)
        Component.onCompleted: page.menuModel.prepend(exportEntry)
    }
    BaseMenuItem {
        id: deleteEntry
        label: qsTr("Delete") + GlobalSettings.emptyString
        section: qsTr("Misc") + GlobalSettings.emptyString
        visible: page.checkedCount > 0 && !(page.mainWindow && page.mainWindow.trackDrawingEnabled)
        onMenuTriggered: {
            page.showList()
            // The tracks ticked when the answer comes.
            page.confirmDeletion({
                "title": qsTr("Delete tracks") + GlobalSettings.emptyString,
                "text": qsTr("Delete the %Ln ticked track(s) with their waypoints?", "", page.checkedCount)
                        + GlobalSettings.emptyString,
                "target": gpsTracks, "method": "deleteTracks", "args": [null]
            })
        }
        Component.onCompleted: page.menuModel.prepend(deleteEntry)
    }
    BaseMenuItem {
        id: combineEntry
        label: qsTr("Combine tracks") + GlobalSettings.emptyString
        section: qsTr("Misc") + GlobalSettings.emptyString
        visible: page.checkedVisibleCount > 1
        onMenuTriggered: page.showSubPage("TrackCombineView.qml", () => label)
        Component.onCompleted: page.menuModel.prepend(combineEntry)
    }

    Connections {
        target: gpsTracks
        function onCountChanged() { page.countChecked() }
        function onDataChanged() { page.countChecked() }
        function onTrackExportFinished(error, message) {
            if (error)
                page.reportError(message)
            else
                page.mainWindow.showMessage(GlobalLanguageHandler.successTitle,
                                            qsTr("The tracks have been exported.") + GlobalSettings.emptyString)
        }
        function onTrackCombined() { page.showList() }
    }

    Connections {
        target: LocationManager
        function onIsRecordingChanged() { page.countChecked() }
    }
    Connections {
        target: GlobalSettings
        function onCurrentTrackIdChanged() { page.countChecked() }
    }

    Component.onCompleted: countChecked()
}
