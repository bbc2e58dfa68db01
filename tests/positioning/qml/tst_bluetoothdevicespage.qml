import QtQuick 2.15
import QtTest 1.15

// The Bluetooth devices page over the real manager with scripted devices: the
// search it starts and stops, the refresh button, pairing and unpairing.
Item {
    id: root
    width: 480
    height: 360

    Loader {
        id: pageLoader
        anchors.fill: parent
        active: false
        source: "qrc:/qml/pages/BluetoothDevicesPage.qml"
    }

    SignalSpy {
        id: searchSpy
        target: BluetoothManager
        signalName: "isSearchingChanged"
    }

    // Clicks the button of a watched device's row at the moment the device
    // leaves the list, before the view has caught up.
    Connections {
        id: leaving
        target: bluetoothDevices
        property var device: null
        property var button: null
        property bool clicked: false
        function onCountChanged() {
            if (device && !clicked && !bluetoothDevices.contains(device)) {
                clicked = true
                button.clicked()
            }
        }
    }

    TestCase {
        name: "BluetoothDevicesPage"
        when: windowShown

        function findChild(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            var lists = [item.children]
            if (item.contentItem)
                lists.push(item.contentItem.children)
            for (var l = 0; l < lists.length; ++l) {
                for (var i = 0; i < lists[l].length; ++i) {
                    var found = findChild(lists[l][i], name)
                    if (found)
                        return found
                }
            }
            return null
        }

        function list() { return findChild(pageLoader.item, "deviceList") }
        function refresh() { return findChild(pageLoader.item.header, "refreshButton") }

        // The row showing the device called @p name. The view follows the
        // model's changes once per frame: until then a row may still show a
        // device that has left the list, so the view catches up first, and
        // the row is chosen by the device it shows.
        function rowOf(name) {
            var view = list()
            view.forceLayout()
            for (var row = 0; row < view.count; ++row) {
                var delegate = view.itemAtIndex(row)
                if (delegate && delegate.device && delegate.device.name === name)
                    return delegate
            }
            return null
        }

        function rowButton(name) {
            var row = rowOf(name)
            return row ? findChild(row, "pairButton") : null
        }

        function cleanup() {
            pageLoader.active = false
            compare(scripted.pageWarnings().join("\n"), "")
        }

        function test_openingSearchesAndRefreshWaits() {
            scripted.keepDiscoveryRunning(true)
            GlobalSettings.enableBluetooth = true
            pageLoader.active = true
            tryCompare(BluetoothManager, "isSearching", true, busyMachineTimeoutMs)
            verify(!refresh().enabled)
            tryVerify(function() { return list().count === 3 }, busyMachineTimeoutMs)
            compare(rowButton("Pulse 'belt' 100%").text, "Remove pairing")
            compare(rowButton("crank").text, "Pair")

            pageLoader.active = false
            tryCompare(BluetoothManager, "isSearching", false, busyMachineTimeoutMs)
            scripted.keepDiscoveryRunning(false)
        }

        function test_pairAndRemovePairing() {
            GlobalSettings.enableBluetooth = true
            searchSpy.clear()
            pageLoader.active = true
            // The search the page starts begins and ends.
            tryCompare(searchSpy, "count", 2, busyMachineTimeoutMs)
            tryVerify(function() { return rowButton("crank") !== null }, busyMachineTimeoutMs)
            verify(refresh().enabled)

            mouseClick(rowButton("crank"))
            tryCompare(rowButton("crank"), "text", "Remove pairing", busyMachineTimeoutMs)
            tryVerify(function() { return scripted.storedDevices() === 2 }, busyMachineTimeoutMs)

            mouseClick(rowButton("crank"))
            tryVerify(function() { return scripted.storedDevices() === 1 }, busyMachineTimeoutMs)
            var grabbed = false
            pageLoader.item.grabToImage(function(result) {
                result.saveToFile(outputDir + "/bluetooth-devices-page.png")
                grabbed = true
            })
            tryVerify(function() { return grabbed }, busyMachineTimeoutMs)
        }

        function test_clickOnTheRowOfADeviceThatLeft() {
            GlobalSettings.enableBluetooth = true
            pageLoader.active = true
            tryVerify(function() { return rowButton("crank") !== null && !BluetoothManager.isSearching },
                      busyMachineTimeoutMs)
            leaving.button = rowButton("crank")
            leaving.device = rowOf("crank").device
            leaving.clicked = false

            // A new search takes the unpaired devices off the list first.
            mouseClick(refresh())
            tryVerify(function() { return leaving.clicked }, busyMachineTimeoutMs)
            leaving.device = null
            tryVerify(function() { return rowButton("crank") !== null && !BluetoothManager.isSearching },
                      busyMachineTimeoutMs)
            compare(rowButton("crank").text, "Pair")
            compare(scripted.storedDevices(), 1)
        }

        function test_switchedOffNoSearch() {
            GlobalSettings.enableBluetooth = false
            pageLoader.active = true
            wait(50)
            verify(!BluetoothManager.isSearching)
            verify(!refresh().enabled)

            // Switched on from the page, Bluetooth searches at once.
            mouseClick(findChild(pageLoader.item.header, "enableBluetoothSwitch"))
            verify(GlobalSettings.enableBluetooth)
            tryVerify(function() { return rowButton("crank") !== null && !BluetoothManager.isSearching },
                      busyMachineTimeoutMs)
            verify(refresh().enabled)
        }
    }
}
