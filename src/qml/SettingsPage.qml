import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "components"

// The settings, one view per menu entry.
ManagerPage {
    id: page

    BaseMenuItem {
        id: generalEntry
        label: qsTr("General") + GlobalSettings.emptyString
        section: qsTr("Settings") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(generalView, label)
        Component.onCompleted: page.menuModel.prepend(generalEntry)
    }
    BaseMenuItem {
        id: mapSettingsEntry
        label: qsTr("Map settings") + GlobalSettings.emptyString
        section: qsTr("Maps") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(mapSettingsView, label)
        Component.onCompleted: page.menuModel.prepend(mapSettingsEntry)
    }
    BaseMenuItem {
        id: bluetoothEntry
        label: qsTr("Bluetooth devices") + GlobalSettings.emptyString
        section: qsTr("Track recording") + GlobalSettings.emptyString
        visible: GlobalSettings.supportsBluetooth
        onMenuTriggered: page.showView("qrc:/qml/pages/BluetoothDevicesPage.qml", label)
        Component.onCompleted: page.menuModel.prepend(bluetoothEntry)
    }
    BaseMenuItem {
        id: miscEntry
        label: qsTr("Misc") + GlobalSettings.emptyString
        section: qsTr("Track recording") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(miscView, label)
        Component.onCompleted: page.menuModel.prepend(miscEntry)
    }

    // An imported database is only read once the interface is built again.
    QtObject {
        id: reloadAfterImport
        function acceptedHandlerFnc() {
            GlobalMapHandler.requestAppReload()
        }
    }

    Connections {
        target: GlobalMapHandler
        function onImportDatabaseFinished() {
            page.mainWindow.showMessage(qsTr("Warning") + GlobalSettings.emptyString,
                                        qsTr("The new database has been imported. It is highly recommended to completely terminate/kill and restart the app now.")
                                        + GlobalSettings.emptyString, "", "", reloadAfterImport)
        }
    }

    Component {
        id: generalView
        SettingsView {
            objectName: "generalSettings"

            Label { text: qsTr("Window") + GlobalSettings.emptyString }
            SettingSwitch {
                objectName: "topToolbarVisibleSwitch"
                setting: "topToolbarVisible"
                text: qsTr("Show the toolbar") + GlobalSettings.emptyString
            }
            SettingSwitch {
                objectName: "zoomButtonsVisibleSwitch"
                setting: "zoomButtonsVisible"
                text: qsTr("Show the zoom buttons") + GlobalSettings.emptyString
            }
            SettingSwitch {
                objectName: "scaleBarVisibleSwitch"
                setting: "scaleBarVisible"
                text: qsTr("Show the scale bar") + GlobalSettings.emptyString
            }
            SettingSwitch {
                objectName: "showCurrentGeoPositionSwitch"
                setting: "showCurrentGeoPosition"
                text: qsTr("Show the position of the map centre") + GlobalSettings.emptyString
            }
            SettingSwitch {
                objectName: "showCenterCrossSwitch"
                setting: "showCenterCross"
                text: qsTr("Show a cross at the map centre") + GlobalSettings.emptyString
            }
            SettingSwitch {
                objectName: "fadeOutMainMenusSwitch"
                setting: "fadeOutMainMenus"
                text: qsTr("Fade out the menu buttons and the toolbar") + GlobalSettings.emptyString
            }

            Label { text: qsTr("Language") + GlobalSettings.emptyString }
            ComboBox {
                objectName: "languageBox"
                width: parent.width
                readonly property var codes: GlobalSettings.getSupportedLanguages(true)
                model: GlobalSettings.getSupportedLanguages(false)
                currentIndex: Math.max(0, codes.indexOf(GlobalSettings.userSelectedLanguage))
                onActivated: {
                    GlobalSettings.selectLanguage(codes[index])
                    GlobalSettings.saveSettings()
                }
            }

            Label { text: qsTr("Units") + GlobalSettings.emptyString }
            ComboBox {
                objectName: "unitBox"
                width: parent.width
                model: [qsTr("Metric") + GlobalSettings.emptyString, qsTr("Imperial") + GlobalSettings.emptyString,
                        qsTr("Nautic") + GlobalSettings.emptyString]
                currentIndex: GlobalSettings.mapUnit
                onActivated: GlobalSettings.mapUnit = index
            }
            ComboBox {
                objectName: "temperatureUnitBox"
                width: parent.width
                model: [qsTr("Celsius") + GlobalSettings.emptyString, qsTr("Fahrenheit") + GlobalSettings.emptyString,
                        qsTr("Kelvin") + GlobalSettings.emptyString]
                currentIndex: GlobalSettings.temperatureUnit
                onActivated: GlobalSettings.temperatureUnit = index
            }

            Label { text: qsTr("Colour style") + GlobalSettings.emptyString }
            ComboBox {
                objectName: "appStyleBox"
                width: parent.width
                model: [qsTr("Light") + GlobalSettings.emptyString, qsTr("Dark") + GlobalSettings.emptyString]
                currentIndex: GlobalSettings.appStyle === 1 ? 1 : 0
                onActivated: GlobalSettings.appStyle = index
            }

            Label { text: qsTr("Database") + GlobalSettings.emptyString }
            Button {
                text: qsTr("Vacuum database") + GlobalSettings.emptyString
                onClicked: GlobalMapHandler.vacuumDatabase()
            }
            Button {
                text: qsTr("Export database") + GlobalSettings.emptyString
                onClicked: GlobalMapHandler.exportDatabase()
            }
            Button {
                text: qsTr("Import database") + GlobalSettings.emptyString
                onClicked: GlobalMapHandler.importDatabase()
            }
        }
    }

    Component {
        id: mapSettingsView
        SettingsView {
            objectName: "mapSettings"

            Label { text: qsTr("Tile size") + GlobalSettings.emptyString }
            ComboBox {
                objectName: "tileSizeBox"
                width: parent.width
                readonly property var sizes: [256, 512]
                model: sizes
                currentIndex: Math.max(0, sizes.indexOf(GlobalSettings.tileSize))
                onActivated: {
                    if (sizes[index] === GlobalSettings.tileSize)
                        return
                    // The maps are built anew for the new tiles, where the view was.
                    page.mainWindow.saveMapPosition()
                    GlobalSettings.tileSize = sizes[index]
                    GlobalMapHandler.requestAppReload()
                }
            }
        }
    }

    Component {
        id: miscView
        SettingsView {
            objectName: "miscSettings"

            SettingSwitch {
                objectName: "disableMapPopupMenuSwitch"
                setting: "disableMapPopupMenu"
                text: qsTr("No pop-up menu on the map") + GlobalSettings.emptyString
            }
            SettingSwitch {
                objectName: "keepScreenOnSwitch"
                setting: "keepScreenOn"
                text: qsTr("Keep the screen on") + GlobalSettings.emptyString
            }
        }
    }
}
