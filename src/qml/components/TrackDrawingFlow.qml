import QtQuick 2.12

// Drawing a track by hand: every point chosen on the map goes to the end of
// drawingTrack until the drawing is finished (the track is stored) or ends
// otherwise. The drawing ends when its track closes.
QtObject {
    id: flow

    property bool trackDrawingEnabled: false
    property var drawingTrack: null

    signal ended()

    // Draws @p track, or a new drawing track when none is given.
    function start(track) {
        if (!track)
            track = gpsTracks.createTrackForDrawing()
        if (!track)
            return
        drawingTrack = track
        trackDrawingEnabled = true
        GlobalMapHandler.prepareForTrackDrawing(track)
    }

    // Stores the drawn track; when the database refuses it the drawing goes on.
    function finish() {
        if (GlobalMapHandler.finishTrackDrawing(drawingTrack))
            end()
    }

    function end() {
        drawingTrack = null
        trackDrawingEnabled = false
        ended()
    }

    // A transient track goes away unstored.
    function drop() {
        var track = drawingTrack
        drawingTrack = null
        trackDrawingEnabled = false
        track.unload()
        track.destroy()
    }

    function addPoint(coordinate) {
        if (trackDrawingEnabled)
            GlobalMapHandler.addDrawingPointAtIndex(coordinate, drawingTrack, -1)
    }

    function removeLastPoint() {
        GlobalMapHandler.deleteDrawingPointAtIndex(drawingTrack, -1)
    }

    readonly property Connections trackWatcher: Connections {
        target: flow.drawingTrack
        function onLoadedChanged(loaded) {
            if (!loaded)
                flow.end()
        }
    }
}
