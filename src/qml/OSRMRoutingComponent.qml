import QtQuick 2.12
import "components"

// The OSRM routing has no options: the credits of the service and its data.
Column {
    property var provider: null

    function applySettings() {}

    spacing: 8

    WebLink {
        page: "osrm-project-page"
        text: qsTr("(C) OSRM Project") + GlobalSettings.emptyString
    }
    WebLink {
        page: "openstreetmap-copyright-page"
        text: qsTr("© OpenStreetMap contributors") + GlobalSettings.emptyString
    }
}
