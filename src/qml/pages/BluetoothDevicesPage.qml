import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../components"

// The Bluetooth sensors: every device found nearby and every paired one, with
// its kind and state, "Pair" for a device not paired and "Remove pairing" for
// one that is. Opening the page searches when Bluetooth is on; closing it
// stops the search unless a recording needs it.
Page {
    id: page

    title: qsTr("Bluetooth devices")

    // Whether the sensors are in use by a recording, so the search must go on.
    readonly property bool recordingWithSensors:
        LocationManager.isRecording && GlobalSettings.enableBluetooth

    Component.onCompleted: {
        if (GlobalSettings.enableBluetooth)
            BluetoothManager.startDeviceDiscovery(true)
    }
    Component.onDestruction: {
        if (!recordingWithSensors)
            BluetoothManager.stopDeviceDiscovery()
    }

    header: ToolBar {
        contentHeight: headerColumn.implicitHeight
        // The page's own ground, on which the switches show in both colour styles.
        background: Rectangle {
            color: page.palette.window
            Rectangle {
                width: parent.width
                height: 1
                anchors.bottom: parent.bottom
                color: page.palette.mid
            }
        }

        ColumnLayout {
            id: headerColumn
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Label {
                    textFormat: Text.PlainText
                    text: page.title
                    elide: Label.ElideRight
                    Layout.fillWidth: true
                    Layout.leftMargin: 10
                }
                BusyIndicator {
                    running: BluetoothManager.isSearching
                    visible: running
                    Layout.preferredHeight: 32
                    Layout.preferredWidth: 32
                }
                ToolButton {
                    objectName: "refreshButton"
                    text: qsTr("Refresh")
                    enabled: !BluetoothManager.isSearching && GlobalSettings.enableBluetooth
                    onClicked: BluetoothManager.startDeviceDiscovery(true)
                }
            }
            SettingSwitch {
                objectName: "enableBluetoothSwitch"
                setting: "enableBluetooth"
                text: qsTr("Use the paired sensors while a track records")
                Layout.fillWidth: true
            }
            SettingSwitch {
                objectName: "filterSensorDataSwitch"
                setting: "filterSensorData"
                text: qsTr("Smooth heart rate and cadence")
                Layout.fillWidth: true
            }
        }
    }

    Label {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: deviceList.count === 0
        text: GlobalSettings.enableBluetooth ? qsTr("No devices found")
                                             : qsTr("Bluetooth is switched off")
    }

    ListView {
        id: deviceList
        objectName: "deviceList"
        anchors.fill: parent
        model: bluetoothDevices
        clip: true

        delegate: ItemDelegate {
            id: entry
            // The device this row shows. A row whose device has left the list
            // lives on until the view catches up with the model, once per
            // frame; meanwhile it reads no entry and offers nothing.
            readonly property var device: model.qtObject ? model.qtObject : null

            width: deviceList.width
            height: row.implicitHeight + 16
            enabled: device !== null

            RowLayout {
                id: row
                anchors.fill: parent
                anchors.margins: 8

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        textFormat: Text.PlainText
                        text: !entry.device ? "" : entry.device.name !== "" ? entry.device.name
                                                                          : entry.device.address
                        font.bold: entry.device !== null && entry.device.isPaired
                        elide: Label.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: !entry.device ? ""
                              : [entry.device.address, entry.device.deviceTypeString,
                                 entry.device.isConnected ? qsTr("in range") : qsTr("not in range")]
                                .filter(function(part) { return part !== "" }).join(" · ")
                        font.pointSize: 9
                        opacity: 0.7
                        elide: Label.ElideRight
                        Layout.fillWidth: true
                    }
                }
                Button {
                    objectName: "pairButton"
                    readonly property bool paired: entry.device !== null && entry.device.isPaired
                    text: paired ? qsTr("Remove pairing") : qsTr("Pair")
                    onClicked: {
                        if (paired)
                            BluetoothManager.unpairDevice(entry.device)
                        else
                            BluetoothManager.pairDevice(entry.device)
                    }
                }
            }
        }
    }
}
