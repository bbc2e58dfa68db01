import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "components"

// Routing: the calculation of a route through the anchor points drawn on the
// map, with the options of the chosen provider, and the choice of the
// routing provider with its options. Opened with the initial page
// "calculate" it starts on the calculation.
ManagerPage {
    id: page

    // The provider in use; read again whenever the remembered choice changes.
    readonly property var currentProvider: GlobalSettings.lastRoutingProviderId, GlobalMapHandler.getCurrentRoutingProvider()
    // The anchor points being drawn, while route drawing is on.
    readonly property var anchorTrack: mainWindow && mainWindow.routeDrawingEnabled ? mainWindow.drawingTrack : null
    // Until the user picks an entry the toolbar says "Routing".
    property bool entryPicked: false

    function choose(provider) {
        if (provider === currentProvider)
            return
        currentProvider.deinitialize()
        GlobalMapHandler.setCurrentRoutingProvider(provider)
    }

    firstEntry: initialPushPage === "calculate" ? 0 : 1

    BaseMenuItem {
        id: calculateEntry
        label: qsTr("Calculate route") + GlobalSettings.emptyString
        section: qsTr("Routing") + GlobalSettings.emptyString
        visible: page.anchorTrack !== null && page.anchorTrack.isRoute
        onMenuTriggered: {
            page.showView(calculateView, () => label)
            page.entryPicked = true
        }
        Component.onCompleted: page.menuModel.prepend(calculateEntry)
    }
    BaseMenuItem {
        id: providersEntry
        label: qsTr("Routing providers") + GlobalSettings.emptyString
        section: qsTr("Routing") + GlobalSettings.emptyString
        onMenuTriggered: {
            page.showView(providersView, page.entryPicked ? () => label
                                                          : () => qsTr("Routing") + GlobalSettings.emptyString)
            page.entryPicked = true
        }
        Component.onCompleted: page.menuModel.prepend(providersEntry)
    }

    // A calculated route is shown on the map: the page has done its work.
    Connections {
        target: GlobalMapHandler
        function onRouteSearchFinished(success) {
            if (!success)
                return
            page.mainWindow.showCalculatedRoute()
            page.close()
        }
    }

    Component {
        id: calculateView

        SettingsView {
            objectName: "calculateView"

            Label { text: qsTr("Routing provider") + GlobalSettings.emptyString; font.bold: true }
            PlainComboBox {
                objectName: "routingProviderBox"
                width: Math.min(parent.width, 300)
                model: routingProviders
                currentIndex: routingProviders.indexOf(page.currentProvider)
                displayText: page.currentProvider ? page.currentProvider.getProviderName() + GlobalSettings.emptyString
                                                  : ""
                textOf: function (row) { return routingProviders.get(row).getProviderName() + GlobalSettings.emptyString }
                onActivated: page.choose(routingProviders.get(index))
            }

            // The chosen provider's options for this route.
            Loader {
                id: routeOptions
                objectName: "routeOptions"
                width: parent.width
                property var provider: page.currentProvider

                function load() {
                    if (provider)
                        setSource(provider.getRoutingOptionsQmlComponentUrl(), {"provider": provider})
                }
                onProviderChanged: load()
                Component.onCompleted: load()
            }

            Button {
                objectName: "calculateRouteButton"
                enabled: page.anchorTrack !== null && routeOptions.status === Loader.Ready
                text: qsTr("Search route") + GlobalSettings.emptyString
                onClicked: {
                    var apply = function () { routeOptions.item.applySettings() }
                    // The route's options are the provider's stored options
                    // too: a route goes only with options the database took.
                    if (!page.currentProvider.hasOptions())
                        apply()
                    else if (!GlobalMapHandler.storeOptions(page.currentProvider, apply))
                        return
                    GlobalMapHandler.startRouteCalculation(page.anchorTrack)
                }
            }
        }
    }

    Component {
        id: providersView

        ProviderList {
            objectName: "routingProviderList"
            model: routingProviders
            current: page.currentProvider
            onChosen: page.choose(provider)
            onOptionsRequested: page.contentStack.push(provider.getQmlOptionsPageUrl(), {"provider": provider},
                                                        StackView.Immediate)
        }
    }
}
