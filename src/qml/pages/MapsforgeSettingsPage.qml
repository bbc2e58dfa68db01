import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "../components"

// How Mapsforge maps are rendered: the scale of their symbols and lines and
// of their texts, and the size of their tiles (hillshade tiles share it).
// Tiles already rendered and cached keep the old look: after each change the
// layers that show such maps drop them and render what is visible anew.
SettingsView {
    id: view
    objectName: "mapsforgeSettings"

    // Whether the map in @p layer is rendered by us at the Mapsforge tile size.
    function rendered(layer, withHillshading) {
        var map = layer === 0 ? GlobalMapHandler.mapNormal
                              : (GlobalSettings.lastOverlayMapId > 0 ? GlobalMapHandler.mapOverlay : null)
        if (!map)
            return false
        return map.mapType === MapFileObject.MapType_Mapsforge
                || map.mapType === MapFileObject.MapType_MapsforgeMultimap
                || (withHillshading && map.mapType === MapFileObject.MapType_Hillshader)
    }

    function renderAgain(withHillshading) {
        for (var layer = 0; layer < 2; ++layer) {
            if (rendered(layer, withHillshading))
                GlobalMapHandler.resetStyle(layer)
        }
    }

    SettingSpinBox {
        objectName: "mapsforgeUserScaleFactor"
        setting: "mapsforgeUserScaleFactor"
        text: qsTr("Scale of symbols and lines") + GlobalSettings.emptyString
        from: 0.5
        to: 4
        stepSize: 0.1
        decimals: 1
        onEdited: view.renderAgain(false)
    }
    SettingSpinBox {
        objectName: "mapsforgeTextScaleFactor"
        setting: "mapsforgeTextScaleFactor"
        text: qsTr("Scale of texts") + GlobalSettings.emptyString
        from: 0.5
        to: 4
        stepSize: 0.1
        decimals: 1
        onEdited: view.renderAgain(false)
    }

    Label { text: qsTr("Tile size of Mapsforge and hillshade maps") + GlobalSettings.emptyString }
    ComboBox {
        objectName: "mapsforgeTileSizeBox"
        width: parent.width
        readonly property var sizes: [256, 512, 768, 1024]
        model: sizes
        currentIndex: Math.max(0, sizes.indexOf(GlobalSettings.mapsforgeTileSize))
        onActivated: {
            if (sizes[index] === GlobalSettings.mapsforgeTileSize)
                return
            GlobalSettings.mapsforgeTileSize = sizes[index]
            view.renderAgain(true)
        }
    }
}
