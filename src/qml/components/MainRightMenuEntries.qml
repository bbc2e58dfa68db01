import QtQuick 2.12
import eu.ombrelin 1.0

// The entries of the window's right menu: the fixed ones in declaration order
// (each prepends itself when complete, and QML completes the last-declared
// object first), then one per track opened in the map.
Item {
    id: entries

    readonly property BaseMenuItemListModel model: mainRightMenuModel
    property Item mainMap: null
    property QtObject mapTracks: null
    property QtObject trackDrawing: null
    property QtObject routeDrawing: null
    property QtObject measurement: null

    readonly property string fixedSection: qsTr("Tracks and Routes") + GlobalSettings.emptyString

    // The page at @p url, under the progress overlay unless @p withoutProgress.
    signal pageRequested(string url, bool withoutProgress)
    // The pop-up menu of the opened @p track.
    signal trackMenuRequested(var track)

    // The entry of @p track, opened in the map with @p line: after the fixed
    // entries, before the tracks opened earlier.
    function addTrackEntry(track, line) {
        var entry = trackEntryComponent.createObject(null, {track: track, mapLine: line})
        var row = 0
        while (row < mainRightMenuModel.count && mainRightMenuModel.get(row).section === fixedSection)
            ++row
        mainRightMenuModel.insert(row, entry)
    }

    BaseMenuItemListModel { id: mainRightMenuModel }

    BaseMenuItem {
        id: trackManagerEntry
        label: qsTr("Track manager") + GlobalSettings.emptyString
        section: entries.fixedSection
        onMenuTriggered: entries.pageRequested("qrc:/qml/TrackManagerPage.qml", false)
        Component.onCompleted: mainRightMenuModel.prepend(trackManagerEntry)
    }
    BaseMenuItem {
        id: clearRouteEntry
        label: qsTr("Clear route") + GlobalSettings.emptyString
        section: entries.fixedSection
        visible: GlobalSettings.loadedRouteId > -1
        onMenuTriggered: entries.mapTracks.clearRoute()
        Component.onCompleted: mainRightMenuModel.prepend(clearRouteEntry)
    }
    BaseMenuItem {
        id: gotoRouteStartEntry
        label: qsTr("Goto route start") + GlobalSettings.emptyString
        section: entries.fixedSection
        visible: GlobalSettings.loadedRouteId > -1
        onMenuTriggered: {
            var route = entries.mapTracks.firstRoute()
            if (route)
                entries.mainMap.centerOn(route.getTrackStart())
        }
        Component.onCompleted: mainRightMenuModel.prepend(gotoRouteStartEntry)
    }
    BaseMenuItem {
        id: drawTrackEntry
        label: qsTr("Draw track") + GlobalSettings.emptyString
        section: entries.fixedSection
        visible: !entries.trackDrawing.trackDrawingEnabled && !entries.routeDrawing.routeDrawingEnabled
                 && !LocationManager.isRecording
        onMenuTriggered: entries.trackDrawing.start(null)
        Component.onCompleted: mainRightMenuModel.prepend(drawTrackEntry)
    }
    BaseMenuItem {
        id: measureEntry
        label: (entries.measurement.measuring ? qsTr("Stop measure") : qsTr("Measure distance")) + GlobalSettings.emptyString
        section: entries.fixedSection
        visible: LocationManager.lastPosition.isValid
        onMenuTriggered: entries.measurement.setMeasuring(!entries.measurement.measuring)
        Component.onCompleted: mainRightMenuModel.prepend(measureEntry)
    }
    BaseMenuItem {
        id: liveTrackingEntry
        objectName: "liveTrackingEntry"
        label: qsTr("Live tracking") + GlobalSettings.emptyString
        section: entries.fixedSection
        onMenuTriggered: entries.pageRequested("qrc:/qml/LiveTrackingPage.qml", false)
        Component.onCompleted: mainRightMenuModel.prepend(liveTrackingEntry)
    }

    Component {
        id: trackEntryComponent
        TrackBaseMenuItem {
            id: trackEntry
            onMenuTriggered: entries.trackMenuRequested(track)
            // Closing the track takes its entry away.
            property QtObject trackWatcher: Connections {
                target: trackEntry.track
                function onLoadedChanged(loaded) {
                    if (!loaded)
                        mainRightMenuModel.remove(trackEntry)
                }
            }
        }
    }
}
