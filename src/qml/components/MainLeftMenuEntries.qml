import QtQuick 2.12
import eu.ombrelin 1.0

// The entries of the window's left menu, in declaration order: each entry
// prepends itself when complete, and QML completes the last-declared object first.
Item {
    id: entries

    readonly property BaseMenuItemListModel model: mainLeftMenuModel
    property QtObject trackDrawing: null
    property QtObject routeDrawing: null
    // While on, the map turns with the compass and offers no 3D view.
    property bool compassMode: false

    readonly property bool overlayShown: GlobalSettings.lastOverlayMapId > 0 && GlobalMapHandler.mapOverlay !== null

    // The page at @p url, under the progress overlay unless @p withoutProgress.
    signal pageRequested(string url, bool withoutProgress)
    signal coordinateRequested()

    BaseMenuItemListModel { id: mainLeftMenuModel }

    BaseMenuItem {
        id: mapsEntry
        label: qsTr("Maps") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        onMenuTriggered: entries.pageRequested("qrc:/qml/MapsManagerPage.qml", false)
        Component.onCompleted: mainLeftMenuModel.prepend(mapsEntry)
    }
    BaseMenuItem {
        id: stylesEntry
        label: qsTr("Map styles") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        onMenuTriggered: entries.pageRequested("qrc:/qml/StylesManagerPage.qml", false)
        Component.onCompleted: mainLeftMenuModel.prepend(stylesEntry)
    }
    BaseMenuItem {
        id: removeOverlayEntry
        label: qsTr("Remove overlay map") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        visible: entries.overlayShown
        onMenuTriggered: GlobalMapHandler.unloadMap(1)
        Component.onCompleted: mainLeftMenuModel.prepend(removeOverlayEntry)
    }
    BaseMenuItem {
        id: resetStyleEntry
        label: qsTr("Reset map style") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        visible: GlobalMapHandler.mapNormal !== null && GlobalMapHandler.mapNormal.supportsStyling
        onMenuTriggered: GlobalMapHandler.resetStyle(0)
        Component.onCompleted: mainLeftMenuModel.prepend(resetStyleEntry)
    }
    BaseMenuItem {
        id: resetOverlayStyleEntry
        label: qsTr("Reset overlay style") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        visible: entries.overlayShown && GlobalMapHandler.mapOverlay.supportsStyling
        onMenuTriggered: GlobalMapHandler.resetStyle(1)
        Component.onCompleted: mainLeftMenuModel.prepend(resetOverlayStyleEntry)
    }
    BaseMenuItem {
        id: resetMapEntry
        label: qsTr("Reset map") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        visible: GlobalMapHandler.mapNormal !== null
        onMenuTriggered: GlobalMapHandler.resetMap(0)
        Component.onCompleted: mainLeftMenuModel.prepend(resetMapEntry)
    }
    BaseMenuItem {
        id: resetOverlayEntry
        label: qsTr("Reset overlay") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        visible: entries.overlayShown
        onMenuTriggered: GlobalMapHandler.resetMap(1)
        Component.onCompleted: mainLeftMenuModel.prepend(resetOverlayEntry)
    }
    BaseMenuItem {
        id: screenshotEntry
        label: qsTr("Save screenshot") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        onMenuTriggered: GlobalMapHandler.takeScreenshot()
        Component.onCompleted: mainLeftMenuModel.prepend(screenshotEntry)
    }
    BaseMenuItem {
        id: map3DEntry
        label: qsTr("3D view") + GlobalSettings.emptyString
        section: qsTr("Maps and Styles") + GlobalSettings.emptyString
        visible: !entries.compassMode
        onMenuTriggered: entries.pageRequested("qrc:/qml/Map3DPage.qml", false)
        Component.onCompleted: mainLeftMenuModel.prepend(map3DEntry)
    }
    BaseMenuItem {
        id: searchEntry
        label: qsTr("Search") + GlobalSettings.emptyString
        section: qsTr("Search and Routing") + GlobalSettings.emptyString
        onMenuTriggered: entries.pageRequested("qrc:/qml/SearchPage.qml", false)
        Component.onCompleted: mainLeftMenuModel.prepend(searchEntry)
    }
    BaseMenuItem {
        id: clearSearchEntry
        label: qsTr("Clear search result") + GlobalSettings.emptyString
        section: qsTr("Search and Routing") + GlobalSettings.emptyString
        visible: addressSearchResults.count > 0
        onMenuTriggered: {
            addressSearchResults.clear()
            GlobalMapHandler.selectedSearchResultIndex = -1
        }
        Component.onCompleted: mainLeftMenuModel.prepend(clearSearchEntry)
    }
    BaseMenuItem {
        id: searchRouteEntry
        label: qsTr("Search route") + GlobalSettings.emptyString
        section: qsTr("Search and Routing") + GlobalSettings.emptyString
        visible: !entries.trackDrawing.trackDrawingEnabled && !entries.routeDrawing.routeDrawingEnabled
        onMenuTriggered: entries.routeDrawing.start()
        Component.onCompleted: mainLeftMenuModel.prepend(searchRouteEntry)
    }
    BaseMenuItem {
        id: gotoCoordinateEntry
        label: qsTr("Goto coordinate") + GlobalSettings.emptyString
        section: qsTr("Search and Routing") + GlobalSettings.emptyString
        onMenuTriggered: entries.coordinateRequested()
        Component.onCompleted: mainLeftMenuModel.prepend(gotoCoordinateEntry)
    }
    BaseMenuItem {
        id: overlaysEntry
        label: qsTr("Overlays") + GlobalSettings.emptyString
        section: qsTr("Overlays") + GlobalSettings.emptyString
        onMenuTriggered: entries.pageRequested("qrc:/qml/OverlayManagerPage.qml", false)
        Component.onCompleted: mainLeftMenuModel.prepend(overlaysEntry)
    }
    BaseMenuItem {
        id: settingsEntry
        label: qsTr("Settings") + GlobalSettings.emptyString
        section: qsTr("Settings and Help") + GlobalSettings.emptyString
        onMenuTriggered: entries.pageRequested("qrc:/qml/SettingsPage.qml", false)
        Component.onCompleted: mainLeftMenuModel.prepend(settingsEntry)
    }
    BaseMenuItem {
        id: helpEntry
        label: qsTr("Help") + GlobalSettings.emptyString
        section: qsTr("Settings and Help") + GlobalSettings.emptyString
        onMenuTriggered: entries.pageRequested("qrc:/qml/HelpPage.qml", true)
        Component.onCompleted: mainLeftMenuModel.prepend(helpEntry)
    }
    BaseMenuItem {
        id: contactEntry
        label: qsTr("Contact") + GlobalSettings.emptyString
        section: qsTr("Settings and Help") + GlobalSettings.emptyString
        onMenuTriggered: GlobalMapHandler.openUrlExternal(GlobalMapHandler.contactPageUrl())
        Component.onCompleted: mainLeftMenuModel.prepend(contactEntry)
    }
}
