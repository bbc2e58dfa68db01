import QtQuick 2.12
import QtLocation 5.12
import QtPositioning 5.12
import eu.ombrelin 1.0

// The marker of one search result: the search icon standing on the place,
// larger while the result is the selected one. A click hands the result on.
MapQuickItem {
    id: marker

    property SearchResult searchResult: null
    property bool selected: false
    // The side of the marker while it is the selected one: the map leaves
    // room for it when it shows a result.
    property real selectedSize

    // A click on the marker, at @p point of the window.
    signal clicked(SearchResult result, point point)

    coordinate: searchResult ? searchResult.position : QtPositioning.coordinate()
    // The result lets go of its markers when it goes away.
    visible: searchResult !== null && searchResult.loaded
    anchorPoint.x: icon.width / 2
    anchorPoint.y: icon.height
    z: selected ? 2 : 1

    sourceItem: Image {
        id: icon
        objectName: "searchResultMarkerIcon"
        source: GlobalSettings.defaultSearchMarkerIcon
        width: marker.selected ? marker.selectedSize : 32
        height: width
        smooth: true

        MouseArea {
            anchors.fill: parent
            onClicked: marker.clicked(marker.searchResult, icon.mapToItem(null, mouse.x, mouse.y))
        }
    }
}
