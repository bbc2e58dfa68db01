import QtQuick 2.12
import QtQuick.Controls 2.12
import "components"

// The options of the offline SRTM elevation provider: downloading missing
// height files, or answering without them, and the way to the page that
// downloads and deletes them.
ProviderOptions {
    id: options
    objectName: "srtmOptions"

    load: function () {
        automaticDownloadBox.checked = provider.automaticDownloadData
        ignoreMissingBox.checked = provider.ignoreMissingData
    }
    apply: function () {
        provider.automaticDownloadData = automaticDownloadBox.checked
        provider.ignoreMissingData = ignoreMissingBox.checked
    }

    CheckBox {
        id: automaticDownloadBox
        objectName: "automaticDownloadBox"
        text: qsTr("Automatic download missing data") + GlobalSettings.emptyString
    }
    CheckBox {
        id: ignoreMissingBox
        objectName: "ignoreMissingBox"
        text: qsTr("Ignore missing data") + GlobalSettings.emptyString
    }
    Label {
        width: parent.width
        wrapMode: Text.Wrap
        text: qsTr("SRTM data can be manually downloaded from") + GlobalSettings.emptyString
    }
    Row {
        spacing: 20
        WebLink {
            page: "srtm-nasa-page"
            text: qsTr("NASA") + GlobalSettings.emptyString
        }
        WebLink {
            page: "srtm-viewfinder-page"
            text: qsTr("Viewfinder Panoramas") + GlobalSettings.emptyString
        }
    }
    Button {
        objectName: "elevationDataDownloadButton"
        text: qsTr("Elevation data download") + GlobalSettings.emptyString
        onClicked: options.StackView.view.push(Qt.resolvedUrl("pages/ElevationDataPage.qml"),
                                               {"mapItem": options.mapItem}, StackView.Immediate)
    }
}
