import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "../components"
import "../fontawesome/Glyphs.js" as Glyphs

// The track list: every track that the filter shows, with its tick box,
// name, date, distance, duration and category; the selected row is
// highlighted, the current track and the opened ones are marked. Each row
// opens its track in the map and has a menu of the operations on one track.
Item {
    id: view

    property var page: null

    ListView {
        id: list
        objectName: "trackList"
        anchors.fill: parent
        clip: true
        // Only the tracks that the filter shows have rows.
        model: ShownRowsModel {
            id: shownTracks
            source: gpsTracks
            shownRole: "visible"
        }
        // The selected track's row; none while the filter hides it.
        currentIndex: shownTracks.count, shownTracks.rowOf(gpsTracks.selectedIndex)
        highlightFollowsCurrentItem: false
        ScrollBar.vertical: ScrollBar {}

        delegate: SelectableRow {
            id: row
            objectName: "trackRow"
            readonly property var track: model.qtObject
            readonly property bool isCurrent: model.dbRowId === GlobalSettings.currentTrackId
            readonly property bool beingDrawn: view.page.mainWindow !== null
                                               && view.page.mainWindow.drawingTrack === row.track

            rowIndex: index
            selected: model.sourceRow === gpsTracks.selectedIndex
            width: list.width
            height: 64

            MouseArea {
                anchors.fill: parent
                onClicked: gpsTracks.selectedIndex = model.sourceRow
                onDoubleClicked: openButton.clicked()
            }

            CheckBox {
                id: tick
                objectName: "trackTick"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                checked: model.checked
                onToggled: row.track.checked = checked
            }
            Column {
                anchors.left: tick.right
                anchors.right: buttons.left
                anchors.verticalCenter: parent.verticalCenter
                Row {
                    width: parent.width
                    spacing: 5
                    // Open in the map.
                    Text {
                        visible: model.loaded
                        text: Glyphs.eye
                        font.family: "FontAwesome"
                        font.pixelSize: 16
                        color: row.markColor
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width - 25
                        text: model.name
                        font.bold: row.isCurrent
                        font.pixelSize: 16
                        elide: Text.ElideRight
                        color: row.textColor
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "trackDetails"
                    width: parent.width
                    // A track whose file gave no times has neither date nor duration.
                    text: [model.hasRecordedTimes ? GlobalSettings.interfaceNotation.dateTime(model.time) : "-",
                           MapUnitsHandler.getStringForDistance(model.distance),
                           model.hasRecordedTimes ? GlobalMapHandler.getDurationAsString(model.duration) : "-",
                           GlobalMapHandler.getTrackCategoryForId(model.cat_activity_id).name].join("  ·  ")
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
                    id: openButton
                    objectName: "openTrackButton"
                    text: qsTr("Open") + GlobalSettings.emptyString
                    onClicked: {
                        gpsTracks.selectedIndex = model.sourceRow
                        gpsTracks.openGpsTrackInMap(row.track, false, true)
                        view.page.close()
                    }
                }
                Button {
                    objectName: "trackActionsButton"
                    width: 40
                    text: "…"
                    onClicked: actions.popup()
                }
            }

            RowMenu {
                id: actions
                objectName: "trackActionsMenu"
                listView: list
                MenuItem {
                    text: qsTr("Open as route") + GlobalSettings.emptyString
                    onTriggered: {
                        gpsTracks.openGpsTrackInMap(row.track, true, true)
                        view.page.close()
                    }
                }
                MenuItem {
                    text: qsTr("Set as current track") + GlobalSettings.emptyString
                    enabled: !row.isCurrent && !LocationManager.isRecording
                    visible: enabled
                    height: enabled ? implicitHeight : 0
                    onTriggered: gpsTracks.setTrackAsCurrentTrack(row.track)
                }
                MenuItem {
                    text: qsTr("Edit") + GlobalSettings.emptyString
                    onTriggered: view.page.editTrack(row.track, text)
                }
                MenuItem {
                    text: qsTr("Clone") + GlobalSettings.emptyString
                    onTriggered: gpsTracks.cloneTrack(row.track)
                }
                MenuItem {
                    text: qsTr("Export") + GlobalSettings.emptyString
                    onTriggered: gpsTracks.exportTracks(row.track)
                }
                MenuItem {
                    objectName: "fixHeightDataItem"
                    text: qsTr("Fix height data") + GlobalSettings.emptyString
                    // The recorded track changes while it records; the drawn one is stored when drawing ends.
                    enabled: !row.beingDrawn && !(row.isCurrent && LocationManager.isRecording)
                    visible: enabled
                    height: enabled ? implicitHeight : 0
                    onTriggered: GlobalMapHandler.getAltitudeDataForTrack(row.track)
                }
                MenuItem {
                    objectName: "deleteTrackItem"
                    text: qsTr("Delete") + GlobalSettings.emptyString
                    // The track being drawn, or recorded, stays.
                    enabled: !row.beingDrawn && !(row.isCurrent && LocationManager.isRecording)
                    visible: enabled
                    height: enabled ? implicitHeight : 0
                    // The track itself, not its row: the row may be gone by the answer.
                    onTriggered: view.page.confirmDeletion({
                        "title": qsTr("Delete track") + GlobalSettings.emptyString,
                        "text": qsTr("Delete the track \"%1\" with its waypoints?").arg(model.name)
                                + GlobalSettings.emptyString,
                        "item": row.track, "list": gpsTracks, "name": model.name,
                        "target": gpsTracks, "method": "deleteTracks"
                    })
                }
            }
        }
    }

    Text {
        anchors.centerIn: parent
        width: parent.width - 40
        visible: gpsTracks.count === 0
        text: qsTr("No tracks yet: import track files or draw a track.") + GlobalSettings.emptyString
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: GlobalAppStyle.darkFrameColor
    }
}
