import QtQuick 2.12

// Starting to record: with a current track the user is asked how to go on
// (the window's options dialog answers through the record functions), else
// a new track records. A new track may first get its name and look on its
// page: saved there, it is shown in the map and records from then on.
QtObject {
    id: flow

    // Whether the window is asking how to go on.
    property bool asking: false

    signal optionsRequested()
    // The page at @p url with @p properties, on its sub-page @p initialPage,
    // closing again after save or cancel when @p closeAfterEdit.
    signal pageRequested(string url, var properties, string initialPage, bool closeAfterEdit)

    // The record button was pressed while nothing records.
    function start() {
        if (gpsTracks.currentTrack)
            optionsRequested()
        else
            recordIntoTrack(gpsTracks.createNewEmptyTrack(-2))
    }

    // With @p inNewSegment the recording goes into a new segment of @p track.
    function recordIntoTrack(track, inNewSegment) {
        if (GlobalSettings.showMetadataPageOnCreateNewTrack && track.dbRowId < 1) {
            // Not stored yet: the segment is stored with the track, once its page stores it.
            if (inNewSegment)
                track.appendNewSegment()
            track.startRecording = true
            pageRequested("qrc:/qml/TrackManagerPage.qml", {editedTrack: track}, "trackMetadata", true)
            return
        }
        track.startRecording = false
        // The segment is added where a refused start takes it away again.
        GlobalMapHandler.startRecording(track, inNewSegment === true)
    }

    function recordIntoNewSegment() {
        recordIntoTrack(gpsTracks.currentTrack, true)
    }

    function recordIntoNewTrack() {
        recordIntoTrack(gpsTracks.createNewEmptyTrack(-2))
    }

    // Recording follows the position, so the map does too.
    readonly property Connections recordingWatcher: Connections {
        target: GlobalMapHandler
        function onRecordingStateChanged(recording) {
            if (recording && !LocationManager.isTracking)
                LocationManager.startTracking()
        }
    }
}
