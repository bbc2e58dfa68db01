import QtQuick 2.12
import QtQuick.Controls 2.12
import "../components"

// The SRTM height files on disk: how much room they take, the download of
// the files of the map's visible region and their deletion.
SettingsView {
    id: view
    objectName: "elevationDataPage"

    // The main map, whose visible region is downloaded.
    property var mapItem: null
    property string spaceConsumed: GlobalMapHandler.getSpaceConsumedByOfflineElevationDataAsString()

    function downloadVisibleRegion() {
        if (!mapItem || mapItem.zoomLevel <= GlobalSettings.srtmZoomLevelLimit) {
            GlobalMapHandler.showMessagebox(
                        qsTr("SRTM data can only be downloaded for zoom levels greater than %1.")
                        .arg(GlobalSettings.srtmZoomLevelLimit) + GlobalSettings.emptyString,
                        GlobalLanguageHandler.errorTitle)
            return
        }
        GlobalMapHandler.downloadSRTMDataForRegion(GlobalMapHandler.viewBox(mapItem.visibleRegion))
    }

    Label {
        textFormat: Text.PlainText
        objectName: "spaceConsumedLabel"
        width: parent.width
        wrapMode: Text.Wrap
        text: qsTr("Downloaded elevation data: %1").arg(view.spaceConsumed) + GlobalSettings.emptyString
    }
    Button {
        objectName: "downloadRegionButton"
        text: qsTr("Download data for the visible map region") + GlobalSettings.emptyString
        onClicked: view.downloadVisibleRegion()
    }
    Button {
        objectName: "deleteElevationDataButton"
        text: qsTr("Delete downloaded data") + GlobalSettings.emptyString
        onClicked: {
            GlobalMapHandler.deleteDownloadedSRTMData()
            view.spaceConsumed = GlobalMapHandler.getSpaceConsumedByOfflineElevationDataAsString()
        }
    }
    Button {
        objectName: "elevationDataBackButton"
        text: qsTr("Back") + GlobalSettings.emptyString
        onClicked: view.StackView.view.pop(StackView.Immediate)
    }

    // A finished download changes what is on disk.
    Connections {
        target: GlobalMapHandler
        function onShowProgressIndicatorChanged(shown) {
            if (!shown)
                view.spaceConsumed = GlobalMapHandler.getSpaceConsumedByOfflineElevationDataAsString()
        }
    }
}
