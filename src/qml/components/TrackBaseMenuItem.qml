import QtQuick 2.12
import eu.ombrelin 1.0

// The entry of one opened track in the window's right menu: labelled with
// the track's name, checked while it is the current track, and left open on
// a click, which opens the track's pop-up menu.
BaseMenuItem {
    property var track: null
    // The track's line on the map.
    property var mapLine: null

    label: track ? track.name : ""
    checked: track !== null && track.dbRowId === GlobalSettings.currentTrackId
    section: qsTr("Loaded tracks") + GlobalSettings.emptyString
    closeOnTrigger: false
}
