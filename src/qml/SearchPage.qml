import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "components"

// Place search: the search text with the last terms, the results, and the
// choice of the search provider with its options.
ManagerPage {
    id: page

    // The provider in use; read again whenever the remembered choice changes.
    readonly property var currentProvider: GlobalSettings.lastSearchProviderId, GlobalMapHandler.getCurrentSearchProvider()

    function choose(provider) {
        if (provider === currentProvider)
            return
        currentProvider.deinitialize()
        GlobalMapHandler.setCurrentSearchProvider(provider)
    }

    // Searches @p text around the map's view.
    function search(text) {
        if (text.trim() === "")
            return
        var map = mainWindow.mapItem
        GlobalMapHandler.selectedSearchResultIndex = -1
        // The box of the view, never wider than the world.
        GlobalMapHandler.searchAddress(text, map.center, GlobalMapHandler.viewBox(map.visibleRegion),
                                       GlobalSettings.limitSearchToBoundingBox)
    }

    // Shows the result in @p row on the map.
    function showResult(row) {
        var result = addressSearchResults.get(row)
        // A click on a row that new results have just replaced finds nothing.
        if (!result)
            return
        GlobalMapHandler.selectedSearchResultIndex = row
        mainWindow.showSearchResult(result)
        close()
    }

    BaseMenuItem {
        id: searchEntry
        label: qsTr("Search") + GlobalSettings.emptyString
        section: qsTr("Search") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(searchView, () => label)
        Component.onCompleted: page.menuModel.prepend(searchEntry)
    }
    BaseMenuItem {
        id: providersEntry
        label: qsTr("Search providers") + GlobalSettings.emptyString
        section: qsTr("Search") + GlobalSettings.emptyString
        onMenuTriggered: page.showView(providersView, () => label)
        Component.onCompleted: page.menuModel.prepend(providersEntry)
    }

    Component {
        id: searchView

        Item {
            objectName: "searchView"

            Column {
                id: form
                x: 15
                y: 15
                width: parent.width - 30
                spacing: 8

                Row {
                    width: parent.width
                    spacing: 8
                    TextField {
                        id: searchField
                        objectName: "searchField"
                        width: parent.width - searchButton.width - parent.spacing
                        text: GlobalMapHandler.getLastSearchQuery()
                        placeholderText: qsTr("Place, address or name") + GlobalSettings.emptyString
                        selectByMouse: true
                        focus: true
                        onAccepted: page.search(text)
                    }
                    Button {
                        id: searchButton
                        objectName: "searchButton"
                        text: qsTr("Search", "verb") + GlobalSettings.emptyString
                        onClicked: page.search(searchField.text)
                    }
                }
                SettingSwitch {
                    objectName: "limitSearchSwitch"
                    setting: "limitSearchToBoundingBox"
                    text: qsTr("Search in the visible part of the map only") + GlobalSettings.emptyString
                }
                Label {
                    textFormat: Text.PlainText
                    text: addressSearchResults.count > 0 ? qsTr("Results") + GlobalSettings.emptyString
                                                         : qsTr("Last searches") + GlobalSettings.emptyString
                    font.bold: true
                }
            }

            // The results of the last search; before there are any, the last search terms.
            ListView {
                id: results
                objectName: "searchResultList"
                anchors.top: form.bottom
                anchors.topMargin: 8
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                clip: true
                visible: addressSearchResults.count > 0
                model: addressSearchResults
                ScrollBar.vertical: ScrollBar {}

                delegate: ItemDelegate {
                    objectName: "searchResultRow"
                    width: results.width
                    highlighted: index === GlobalMapHandler.selectedSearchResultIndex
                    contentItem: Column {
                        Text {
                            width: parent.width
                            // Names come from the search service: never markup.
                            textFormat: Text.PlainText
                            text: model.name
                            wrapMode: Text.Wrap
                            // An address of a few lines; a longer name ends in an ellipsis.
                            maximumLineCount: 4
                            elide: Text.ElideRight
                            color: GlobalAppStyle.textColor
                        }
                        Text {
                            textFormat: Text.PlainText
                            // A removed row's delegate outlives its data for a moment.
                            text: model.position ? GlobalSettings.interfaceNotation.coordinate(model.position.latitude,
                                                                                                model.position.longitude, 5)
                                                 : ""
                            color: GlobalAppStyle.darkFrameColor
                        }
                    }
                    onClicked: page.showResult(index)
                }
            }

            ListView {
                objectName: "lastSearchTermList"
                anchors.fill: results
                clip: true
                visible: !results.visible
                model: GlobalSettings.lastSearchTerms
                delegate: ItemDelegate {
                    width: parent ? parent.width : 0
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: modelData
                        elide: Text.ElideRight
                        color: GlobalAppStyle.textColor
                    }
                    onClicked: {
                        searchField.text = modelData
                        page.search(modelData)
                    }
                }
            }
        }
    }

    Component {
        id: providersView

        ProviderList {
            objectName: "searchProviderList"
            model: searchProviders
            current: page.currentProvider
            onChosen: page.choose(provider)
            onOptionsRequested: page.contentStack.push(provider.getQmlOptionsPageUrl(), {"provider": provider},
                                                        StackView.Immediate)
        }
    }
}
