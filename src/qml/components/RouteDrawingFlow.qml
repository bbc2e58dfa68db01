import QtQuick 2.12

// Route drawing: anchor points are drawn on a transient track; finishing
// opens the route calculation, then saves the calculated route (a route the
// database refuses stays, and finishing again saves it); cancelling drops
// the anchors, or goes back to them from the route.
QtObject {
    id: flow

    // The drawing of the anchor points.
    property QtObject trackDrawing: null
    property bool routeDrawingEnabled: false

    signal messageRequested(string title, string text)
    signal pageRequested(string url, var properties, string initialPage, bool closeAfterEdit)

    function start() {
        messageRequested(qsTr("Info") + GlobalSettings.emptyString,
                         qsTr("Select two or more points on the map by touching the map. The route will be calculated through these anchor points. Use the button with the check-sign to calculate the route, or the cross button to cancel route calculation.")
                         + GlobalSettings.emptyString)
        routeDrawingEnabled = true
        trackDrawing.start(gpsTracks.createTransientTrack())
    }

    function finish() {
        if (trackDrawing.trackDrawingEnabled) {
            pageRequested("qrc:/qml/RoutingPage.qml", {}, "calculate", false)
            return
        }
        // When the database refuses the route it stays, with these buttons, to be saved again.
        if (!GlobalMapHandler.saveCalculatedRoute())
            return
        trackDrawing.drop()
        routeDrawingEnabled = false
    }

    function cancel() {
        if (trackDrawing.trackDrawingEnabled) {
            trackDrawing.drop()
            routeDrawingEnabled = false
            return
        }
        trackDrawing.trackDrawingEnabled = true
        GlobalMapHandler.unloadCalculatedRouteAndShowRouteAnchorPoints(trackDrawing.drawingTrack)
    }

    // A route was calculated through the anchors: it is shown, and the anchors are no longer edited.
    function showCalculatedRoute() {
        trackDrawing.trackDrawingEnabled = false
    }
}
