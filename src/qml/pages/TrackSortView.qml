import QtQuick 2.12
import QtQuick.Controls 2.12
import "../components"

// The order of the track list: by date, name, duration or distance, up or down.
SettingsView {
    id: view
    objectName: "trackSortView"

    property var page: null

    Label { text: qsTr("Sort by") + GlobalSettings.emptyString }
    ComboBox {
        id: criteriaBox
        objectName: "sortCriteriaBox"
        width: parent.width
        model: gpsTracks.getSupportedTrackSortCriteria()
        // Any other stored value sorts by date.
        currentIndex: GlobalSettings.trackSortCriteria >= 0 && GlobalSettings.trackSortCriteria < count
                      ? GlobalSettings.trackSortCriteria : 0
    }
    Switch {
        id: ascendingSwitch
        objectName: "sortAscendingSwitch"
        text: qsTr("Ascending") + GlobalSettings.emptyString
        checked: GlobalSettings.trackSortAscending !== 0
    }
    Button {
        objectName: "sortButton"
        text: qsTr("Sort") + GlobalSettings.emptyString
        onClicked: {
            GlobalSettings.trackSortCriteria = criteriaBox.currentIndex
            GlobalSettings.trackSortAscending = ascendingSwitch.checked ? 1 : 0
            gpsTracks.sortTracks()
            view.page.showList()
        }
    }
}
