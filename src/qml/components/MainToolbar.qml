import QtQuick 2.12
import "../fontawesome/Glyphs.js" as Glyphs

// The toolbar across the top of the window: a row of buttons that scrolls
// sideways when the window is too narrow for it.
Rectangle {
    id: toolbar
    objectName: "topToolbar"

    property QtObject measurement: null
    property QtObject trackDrawing: null
    property QtObject routeDrawing: null
    // While on, the map turns with the compass and offers no 3D view.
    property bool compassMode: false

    // The page at @p url, under the progress overlay unless @p withoutProgress.
    signal pageRequested(string url, bool withoutProgress)

    height: 40
    color: GlobalAppStyle.backgroundColor

    Flickable {
        anchors.fill: parent
        contentWidth: toolbarRow.width
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: toolbarRow
            height: parent.height
            spacing: 2
            GlyphButton {
                objectName: "toolbarMaps"
                glyph: Glyphs.globe
                onClicked: toolbar.pageRequested("qrc:/qml/MapsManagerPage.qml", false)
            }
            GlyphButton {
                objectName: "toolbarResetMap"
                glyph: Glyphs.refresh
                onClicked: GlobalMapHandler.resetMap(0)
            }
            GlyphButton {
                objectName: "toolbarMeasure"
                visible: LocationManager.lastPosition.isValid
                // Not checkable: the state decides, a click only asks for the change.
                checked: toolbar.measurement.measuring
                glyph: Glyphs.arrowsH
                onClicked: toolbar.measurement.setMeasuring(!toolbar.measurement.measuring)
            }
            GlyphButton {
                objectName: "toolbar3DView"
                visible: !toolbar.compassMode
                glyph: Glyphs.cube
                onClicked: toolbar.pageRequested("qrc:/qml/Map3DPage.qml", false)
            }
            GlyphButton {
                objectName: "toolbarStyles"
                glyph: Glyphs.eye
                onClicked: toolbar.pageRequested("qrc:/qml/StylesManagerPage.qml", false)
            }
            GlyphButton {
                objectName: "toolbarTracks"
                glyph: Glyphs.road
                onClicked: toolbar.pageRequested("qrc:/qml/TrackManagerPage.qml", false)
            }
            GlyphButton {
                objectName: "toolbarSearch"
                glyph: Glyphs.search
                onClicked: toolbar.pageRequested("qrc:/qml/SearchPage.qml", false)
            }
            GlyphButton {
                objectName: "toolbarRoute"
                glyph: Glyphs.car
                enabled: !toolbar.trackDrawing.trackDrawingEnabled && !toolbar.routeDrawing.routeDrawingEnabled
                onClicked: toolbar.routeDrawing.start()
            }
            GlyphButton {
                objectName: "toolbarScreenshot"
                glyph: Glyphs.pictureO
                onClicked: GlobalMapHandler.takeScreenshot()
            }
            GlyphButton {
                objectName: "toolbarSettings"
                glyph: Glyphs.cogs
                onClicked: toolbar.pageRequested("qrc:/qml/SettingsPage.qml", false)
            }
            GlyphButton {
                objectName: "toolbarHelp"
                glyph: Glyphs.question
                onClicked: toolbar.pageRequested("qrc:/qml/HelpPage.qml", true)
            }
        }
    }
}
