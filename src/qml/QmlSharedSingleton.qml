pragma Singleton
import QtQuick 2.12

// State the pages share: the live service whose options page is open.
QtObject {
    property var selectedLiveTrackingService: null
    property var selectedLivePollingService: null
}
