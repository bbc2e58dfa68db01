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
        onMenuTriggered: page.showView(generalView, () => label)
        Component.onCompleted: page.menuModel.prepend(generalEntry)
    }
    BaseMenuItem {
        id: elevationEntry
        label: qsTr("Elevation data") + GlobalSettings.emptyString
        section: qsTr("Settings") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(elevationView, () => label)
        Component.onCompleted: page.menuModel.prepend(elevationEntry)
    }
    BaseMenuItem {
        id: trackSettingsEntry
        label: qsTr("Tracks and Routes") + GlobalSettings.emptyString
        section: qsTr("Tracks and waypoints") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(Qt.resolvedUrl("pages/TrackSettingsPage.qml"), () => label)
        Component.onCompleted: page.menuModel.prepend(trackSettingsEntry)
    }
    BaseMenuItem {
        id: waypointSettingsEntry
        label: qsTr("Waypoints") + GlobalSettings.emptyString
        section: qsTr("Tracks and waypoints") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(Qt.resolvedUrl("pages/WaypointSettingsPage.qml"), () => label)
        Component.onCompleted: page.menuModel.prepend(waypointSettingsEntry)
    }
    BaseMenuItem {
        id: trackCategoriesEntry
        label: qsTr("Edit track categories") + GlobalSettings.emptyString
        section: qsTr("Tracks and waypoints") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(Qt.resolvedUrl("pages/CategoriesPage.qml"), () => label,
                                       {page: page, categoryType: 1})
        Component.onCompleted: page.menuModel.prepend(trackCategoriesEntry)
    }
    BaseMenuItem {
        id: waypointCategoriesEntry
        label: qsTr("Edit waypoint categories") + GlobalSettings.emptyString
        section: qsTr("Tracks and waypoints") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(Qt.resolvedUrl("pages/CategoriesPage.qml"), () => label,
                                       {page: page, categoryType: 0})
        Component.onCompleted: page.menuModel.prepend(waypointCategoriesEntry)
    }
    BaseMenuItem {
        id: liveTrackingSettingsEntry
        label: qsTr("Live tracking") + GlobalSettings.emptyString
        section: qsTr("Tracks and waypoints") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(liveTrackingSettingsView, () => label)
        Component.onCompleted: page.menuModel.prepend(liveTrackingSettingsEntry)
    }
    BaseMenuItem {
        id: mapSettingsEntry
        label: qsTr("Map settings") + GlobalSettings.emptyString
        section: qsTr("Maps") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(mapSettingsView, () => label)
        Component.onCompleted: page.menuModel.prepend(mapSettingsEntry)
    }
    BaseMenuItem {
        id: mapsforgeEntry
        label: qsTr("Mapsforge") + GlobalSettings.emptyString
        section: qsTr("Maps") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(Qt.resolvedUrl("pages/MapsforgeSettingsPage.qml"), () => label)
        Component.onCompleted: page.menuModel.prepend(mapsforgeEntry)
    }
    BaseMenuItem {
        id: hillshadingEntry
        label: qsTr("Offline hillshading") + GlobalSettings.emptyString
        section: qsTr("Maps") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(hillshadingView, () => label)
        Component.onCompleted: page.menuModel.prepend(hillshadingEntry)
    }
    BaseMenuItem {
        id: map3DEntry
        label: qsTr("3D view") + GlobalSettings.emptyString
        section: qsTr("Maps") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(map3DView, () => label)
        Component.onCompleted: page.menuModel.prepend(map3DEntry)
    }
    BaseMenuItem {
        id: gpsEntry
        label: qsTr("GPS settings") + GlobalSettings.emptyString
        section: qsTr("Track recording") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(gpsView, () => label)
        Component.onCompleted: page.menuModel.prepend(gpsEntry)
    }
    BaseMenuItem {
        id: tripComputerEntry
        label: qsTr("Trip computer") + GlobalSettings.emptyString
        section: qsTr("Track recording") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(tripComputerView, () => label)
        Component.onCompleted: page.menuModel.prepend(tripComputerEntry)
    }
    BaseMenuItem {
        id: bluetoothEntry
        label: qsTr("Bluetooth devices") + GlobalSettings.emptyString
        section: qsTr("Track recording") + GlobalSettings.emptyString
        visible: GlobalSettings.supportsBluetooth
        onMenuTriggered: page.showView("qrc:/qml/pages/BluetoothDevicesPage.qml", () => label)
        Component.onCompleted: page.menuModel.prepend(bluetoothEntry)
    }
    BaseMenuItem {
        id: miscEntry
        label: qsTr("Misc") + GlobalSettings.emptyString
        section: qsTr("Track recording") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(miscView, () => label)
        Component.onCompleted: page.menuModel.prepend(miscEntry)
    }

    // An imported database is only read once the interface is built again.
    Connections {
        target: GlobalMapHandler
        function onImportDatabaseFinished() {
            page.mainWindow.ask({
                "title": qsTr("Warning") + GlobalSettings.emptyString,
                "text": qsTr("The new database has been imported. It is highly recommended to completely terminate/kill and restart the app now.")
                        + GlobalSettings.emptyString,
                "target": GlobalMapHandler, "method": "requestAppReload"
            })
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
                objectName: "compassVisibleSwitch"
                setting: "compassVisible"
                text: qsTr("Show the compass button") + GlobalSettings.emptyString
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
                // The names follow the language too, which changes on this very page;
                // a new model resets the current entry, so the binding reads the model.
                model: GlobalSettings.getSupportedLanguages(false).map(function (name) {
                    return name + GlobalSettings.emptyString
                })
                currentIndex: model.length > 0 ? Math.max(0, codes.indexOf(GlobalSettings.userSelectedLanguage)) : -1
                onActivated: {
                    GlobalSettings.selectLanguage(codes[index])
                    GlobalSettings.saveSettings()
                }
            }

            Label { text: qsTr("Units") + GlobalSettings.emptyString }
            SettingChoice {
                objectName: "unitBox"
                setting: "mapUnit"
                model: [qsTr("Metric") + GlobalSettings.emptyString, qsTr("Imperial") + GlobalSettings.emptyString,
                        qsTr("Nautic") + GlobalSettings.emptyString]
            }
            SettingChoice {
                objectName: "temperatureUnitBox"
                setting: "temperatureUnit"
                model: [qsTr("Celsius") + GlobalSettings.emptyString, qsTr("Fahrenheit") + GlobalSettings.emptyString,
                        qsTr("Kelvin") + GlobalSettings.emptyString]
            }

            Label { text: qsTr("Colour style") + GlobalSettings.emptyString }
            // Any stored style but the dark one shows the light one.
            SettingChoice {
                objectName: "appStyleBox"
                setting: "appStyle"
                values: [0, 1]
                model: [qsTr("Light") + GlobalSettings.emptyString, qsTr("Dark") + GlobalSettings.emptyString]
            }

            // Replacing or compacting the database under a recording would lose its points.
            Label {
                visible: !LocationManager.isRecording
                text: qsTr("Database") + GlobalSettings.emptyString
            }
            Button {
                objectName: "vacuumDatabaseButton"
                text: qsTr("Vacuum database") + GlobalSettings.emptyString
                visible: !LocationManager.isRecording
                onClicked: GlobalMapHandler.vacuumDatabase()
            }
            Button {
                text: qsTr("Export database") + GlobalSettings.emptyString
                visible: !LocationManager.isRecording
                onClicked: GlobalMapHandler.exportDatabase()
            }
            Button {
                text: qsTr("Import database") + GlobalSettings.emptyString
                visible: !LocationManager.isRecording
                onClicked: GlobalMapHandler.importDatabase()
            }
        }
    }

    Component {
        id: mapSettingsView
        SettingsView {
            objectName: "mapSettings"

            Label { text: qsTr("Tile size") + GlobalSettings.emptyString }
            // A new tile size builds the window anew, which would end a recording.
            ComboBox {
                objectName: "tileSizeBox"
                width: parent.width
                enabled: !LocationManager.isRecording
                readonly property var sizes: [256, 512, 768, 1024]
                model: sizes
                currentIndex: Math.max(0, sizes.indexOf(GlobalSettings.tileSize))
                onActivated: {
                    if (sizes[index] === GlobalSettings.tileSize)
                        return
                    // The maps are built anew for the new tiles, where the view was.
                    page.mainWindow.saveMapPosition()
                    var kept = GlobalSettings.tileSize
                    GlobalSettings.tileSize = sizes[index]
                    // Refused with a message (a drawing the database refuses): the size stays.
                    if (!GlobalMapHandler.requestAppReload()) {
                        GlobalSettings.tileSize = kept
                        currentIndex = sizes.indexOf(kept)
                    }
                }
            }
            Label {
                objectName: "tileSizeLockedLabel"
                visible: LocationManager.isRecording
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTr("The tile size can be changed once the recording has stopped.") + GlobalSettings.emptyString
            }
            SettingSpinBox {
                objectName: "mapScaleFactor"
                setting: "mapScaleFactor"
                text: qsTr("Map scale factor") + GlobalSettings.emptyString
                from: 0.5
                to: 4
                stepSize: 0.1
                decimals: 1
            }
            // The tiles on show were inverted or not when they were looked up: all are fetched again.
            Switch {
                objectName: "nightModeEnabledSwitch"
                width: parent.width
                text: qsTr("Night mode") + GlobalSettings.emptyString
                checked: GlobalSettings.nightModeEnabled
                onToggled: {
                    GlobalSettings.nightModeEnabled = checked
                    GlobalMapHandler.resetMap(0)
                }
            }
            SettingSwitch {
                objectName: "copyFilesAlwaysToLocalDirectorySwitch"
                setting: "copyFilesAlwaysToLocalDirectory"
                text: qsTr("Copy imported maps and overlays into the data folder") + GlobalSettings.emptyString
            }
        }
    }

    // The position source with its port, the recording filter and the direction marker.
    Component {
        id: gpsView
        SettingsView {
            id: gpsSettings
            objectName: "gpsSettings"
            readonly property var sources: LocationManager.getGeoSources()
            readonly property string chosenSource: sources[sourceBox.currentIndex] || ""
            readonly property bool serverChosen: chosenSource === "webserver_source"

            Component.onCompleted: showStored()

            // The name a user reads for the source stored as @p name.
            function sourceTitle(name) {
                switch (name) {
                case "default": return qsTr("The system's position service")
                case "serial_device": return qsTr("GPS receiver on a serial port (NMEA)")
                case "webserver_source": return qsTr("Positions sent over HTTP")
                case "geoclue2": return qsTr("GeoClue 2 desktop location service")
                case "geoclue": return qsTr("GeoClue desktop location service (older)")
                case "serialnmea": return qsTr("NMEA receiver found by Qt")
                case "corelocation": return qsTr("Core Location (macOS)")
                default: return name
                }
            }
            // One setting holds the receiver's port and the server's port: each source sees only its kind.
            function portFitsChosenSource(port) {
                return /^[0-9]+$/.test(port) === serverChosen
            }
            // The fields as the settings hold them.
            function showStored() {
                sourceBox.currentIndex = Qt.binding(function () {
                    return Math.max(0, sources.indexOf(GlobalSettings.gpsSource))
                })
                portField.text = Qt.binding(function () {
                    return portFitsChosenSource(GlobalSettings.gpsCOMPort) ? GlobalSettings.gpsCOMPort : ""
                })
                remoteSwitch.checked = Qt.binding(function () { return GlobalSettings.gpsWebserverAllowRemote })
                baudBox.currentIndex = Qt.binding(function () {
                    return Math.max(0, baudBox.rates.indexOf(GlobalSettings.gpsCOMBaudRate))
                })
            }
            function store(choice) {
                GlobalSettings.gpsCOMPort = choice.port
                GlobalSettings.gpsWebserverAllowRemote = choice.remote
                GlobalSettings.gpsCOMBaudRate = choice.baudRate
                GlobalSettings.gpsSource = choice.source
            }
            // The source is made anew with the chosen settings, as the position manager reads them only
            // then, and they are kept when it starts. A choice that fails (its message tells why) leaves
            // the stored settings and the source that was in force as they were.
            function apply() {
                var before = {source: GlobalSettings.gpsSource, port: GlobalSettings.gpsCOMPort,
                              remote: GlobalSettings.gpsWebserverAllowRemote, baudRate: GlobalSettings.gpsCOMBaudRate}
                var wasTracking = LocationManager.isTracking
                store({source: chosenSource, port: portField.text.trim(), remote: remoteSwitch.checked,
                       baudRate: baudBox.rates[baudBox.currentIndex]})
                if (LocationManager.setGeoSource(chosenSource)) {
                    GlobalSettings.saveSettings()
                    return
                }
                store(before)
                if (LocationManager.setGeoSource(before.source) && wasTracking)
                    LocationManager.startTracking()
                showStored()
            }

            Label { text: qsTr("Position source") + GlobalSettings.emptyString }
            PlainComboBox {
                id: sourceBox
                objectName: "gpsSourceBox"
                width: parent.width
                textRole: "title"
                model: gpsSettings.sources.map(function (name) {
                    return {title: gpsSettings.sourceTitle(name) + GlobalSettings.emptyString}
                })
            }
            Label {
                textFormat: Text.PlainText
                visible: portField.visible
                text: (gpsSettings.serverChosen ? qsTr("Port of the position server")
                                                : qsTr("Serial port (empty: find the receiver)"))
                      + GlobalSettings.emptyString
            }
            TextField {
                id: portField
                objectName: "gpsPortField"
                visible: gpsSettings.chosenSource === "serial_device" || gpsSettings.serverChosen
                width: parent.width
            }
            // Beside the port: whether devices on the network may send positions, not only this computer.
            Switch {
                id: remoteSwitch
                objectName: "gpsWebserverAllowRemoteSwitch"
                visible: gpsSettings.serverChosen
                width: parent.width
                text: qsTr("Accept positions from other devices on the network") + GlobalSettings.emptyString
            }
            Label {
                visible: baudBox.visible
                text: qsTr("Baud rate") + GlobalSettings.emptyString
            }
            ComboBox {
                id: baudBox
                objectName: "gpsBaudRateBox"
                visible: gpsSettings.chosenSource === "serial_device"
                width: parent.width
                readonly property var rates: [4800, 9600, 19200, 38400, 57600, 115200]
                model: rates
            }
            // A recording keeps the source it started with.
            Button {
                objectName: "gpsApplySourceButton"
                text: qsTr("Use this source") + GlobalSettings.emptyString
                enabled: !LocationManager.isRecording
                onClicked: gpsSettings.apply()
            }
            Label {
                objectName: "gpsSourceLockedLabel"
                visible: LocationManager.isRecording
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTr("The source can be changed once the recording has stopped.") + GlobalSettings.emptyString
            }

            SettingSpinBox {
                objectName: "minGpsDistance"
                setting: "minGpsDistance"
                text: qsTr("Record a point after at least (m)") + GlobalSettings.emptyString
                from: 0
                to: 10000
            }
            SettingSpinBox {
                objectName: "minGpsInterval"
                setting: "minGpsInterval"
                text: qsTr("and after at least (s)") + GlobalSettings.emptyString
                from: 0
                to: 3600
            }

            SettingSwitch {
                objectName: "showDirectionMarkerIconSwitch"
                setting: "showDirectionMarkerIcon"
                text: qsTr("Show the direction of travel while recording") + GlobalSettings.emptyString
            }
            Row {
                spacing: 10
                Image {
                    objectName: "directionMarkerImage"
                    width: 40
                    height: 40
                    fillMode: Image.PreserveAspectFit
                    source: GlobalSettings.convertIconPathToFullPath(GlobalSettings.directionMarkerIcon)
                }
                Button {
                    objectName: "directionMarkerIconButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Direction marker icon") + GlobalSettings.emptyString
                    onClicked: iconPicker.active = true
                }
            }
        }
    }

    // The icon picker over the page, made when it is asked for.
    Loader {
        id: iconPicker
        objectName: "iconPickerLoader"
        anchors.fill: parent
        z: 10
        active: false
        sourceComponent: IconPickerDialog {
            objectName: "iconPicker"
            onAccepted: {
                GlobalSettings.directionMarkerIcon = selectedImageSource
                GlobalSettings.saveSettings()
                iconPicker.active = false
            }
            onRejected: iconPicker.active = false
        }
    }

    // Which figure each of the six cells of the trip computer shows.
    Component {
        id: tripComputerView
        SettingsView {
            objectName: "tripComputerSettings"

            Repeater {
                model: 6
                delegate: Column {
                    id: fieldChoice
                    // The signal's own "index" would hide the cell's.
                    readonly property int cell: index
                    width: parent.width
                    Label { textFormat: Text.PlainText; text: qsTr("Field %1").arg(fieldChoice.cell + 1) + GlobalSettings.emptyString }
                    ComboBox {
                        objectName: "tripComputerFieldBox"
                        width: parent.width
                        model: TripComputerObject.getSupportedTripFields()
                        currentIndex: TripComputerObject.getFieldTypeForFieldIndex(fieldChoice.cell)
                        onActivated: TripComputerObject.setFieldTypeForFieldIndex(index, fieldChoice.cell)
                    }
                }
            }
        }
    }

    // The background queue of the live-tracking uploads.
    Component {
        id: liveTrackingSettingsView
        SettingsView {
            objectName: "liveTrackingSettings"

            SettingSpinBox {
                objectName: "retryDelay"
                setting: "backgroundRequestRetryDelay"
                text: qsTr("Retry delay (seconds)") + GlobalSettings.emptyString
                from: 30
                to: 3600
            }
            SettingSpinBox {
                objectName: "retryCount"
                setting: "maxBackgroundRequestRetryCount"
                text: qsTr("Number of retries") + GlobalSettings.emptyString
                from: 0
                to: 100
            }
            SettingSpinBox {
                objectName: "bulkUploadInterval"
                setting: "backgroundBulkUploadInterval"
                text: qsTr("Bulk upload interval (seconds)") + GlobalSettings.emptyString
                from: 1
                to: 3600
            }
            SettingSpinBox {
                objectName: "maxParallelRequests"
                setting: "maxParallelBackgroundRequests"
                text: qsTr("Maximum parallel requests") + GlobalSettings.emptyString
                from: 1
                to: 10
            }
        }
    }

    // The shading of hillshade maps and the download of their height files.
    Component {
        id: hillshadingView
        SettingsView {
            objectName: "hillshadingSettings"

            SettingSpinBox {
                objectName: "hillshadingFilterFactor"
                setting: "hillshadingFilterFactor"
                text: qsTr("Smoothing divisor (higher is lighter)") + GlobalSettings.emptyString
                from: 16
                to: 64
            }
            SettingSwitch {
                objectName: "hillshadingAutomaticDownloadSwitch"
                setting: "hillshadingAutomaticDownload"
                text: qsTr("Download missing height files") + GlobalSettings.emptyString
            }
        }
    }

    // The mesh, the camera and the texture of the 3D view.
    Component {
        id: map3DView
        SettingsView {
            objectName: "map3DSettings"

            SettingSpinBox {
                objectName: "map3dAltitudeScaleFactor"
                setting: "map3dAltitudeScaleFactor"
                text: qsTr("Altitude scale factor") + GlobalSettings.emptyString
                from: 0.5
                to: 8
                stepSize: 0.1
                decimals: 1
            }
            SettingSpinBox {
                objectName: "map3dGridResolution"
                setting: "map3dGridResolution"
                text: qsTr("Grid resolution") + GlobalSettings.emptyString
                from: 200
                to: 2000
                stepSize: 100
            }
            SettingSpinBox {
                objectName: "map3dLookSpeedFactor"
                setting: "map3dLookSpeedFactor"
                text: qsTr("Look speed factor") + GlobalSettings.emptyString
                from: 0.5
                to: 10
                stepSize: 0.1
                decimals: 1
            }
            SettingSpinBox {
                objectName: "map3dMoveSpeedFactor"
                setting: "map3dMoveSpeedFactor"
                text: qsTr("Move speed factor") + GlobalSettings.emptyString
                from: 0.5
                to: 10
                stepSize: 0.1
                decimals: 1
            }
            SettingSwitch {
                objectName: "notPower2TextureFixSwitch"
                setting: "notPower2TextureFix"
                text: qsTr("NPOT fix") + GlobalSettings.emptyString
            }
        }
    }

    // The elevation providers: the current one, and each one's options page.
    Component {
        id: elevationView
        ProviderList {
            id: elevationProviderList
            objectName: "elevationProviderList"
            model: elevationProviders
            showOnlineAccess: true
            // Read again whenever the remembered choice changes.
            current: GlobalSettings.lastElevationDataProviderId, GlobalMapHandler.getCurrentElevationDataProvider()
            onChosen: {
                if (provider === current)
                    return
                current.deinitialize()
                GlobalMapHandler.setCurrentElevationDataProvider(provider)
            }
            onOptionsRequested: page.contentStack.push(provider.getQmlOptionsPageUrl(),
                                                       {"provider": provider, "mapItem": page.mainWindow ? page.mainWindow.mapItem : null},
                                                       StackView.Immediate)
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
