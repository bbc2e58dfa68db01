pragma Singleton
import QtQuick 2.12
import QtQuick.Window 2.12

// State the pages share: the live service whose options page is open.
QtObject {
    property var selectedLiveTrackingService: null
    property var selectedLivePollingService: null

    // The first start fits the map rendering to the screen's pixel density
    // (the device pixel ratio that QT_SCALE_FACTOR or the desktop's scaling
    // sets); later starts leave the settings as the user keeps them.
    Component.onCompleted: GlobalSettings.setDeviceScalingFactor(Screen.devicePixelRatio)
}
