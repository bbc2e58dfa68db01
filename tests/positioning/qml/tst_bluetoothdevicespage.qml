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

        function rowButton(name) {
            var view = list()
            for (var row = 0; row < view.count; ++row) {
                var delegate = view.itemAtIndex(row)
                if (delegate && bluetoothDevices.get(row).name === name)
                    return findChild(delegate, "pairButton")
            }
            return null
        }

        function cleanup() {
            pageLoader.active = false
        }

        function test_openingSearchesAndRefreshWaits() {
            scripted.keepDiscoveryRunning(true)
            GlobalSettings.enableBluetooth = true
            pageLoader.active = true
            tryCompare(BluetoothManager, "isSearching", true)
            verify(!refresh().enabled)
            tryVerify(function() { return list().count === 3 })
            compare(rowButton("Pulse 'belt' 100%").text, "Remove pairing")
            compare(rowButton("crank").text, "Pair")

            pageLoader.active = false
            tryCompare(BluetoothManager, "isSearching", false)
            scripted.keepDiscoveryRunning(false)
        }

        function test_pairAndRemovePairing() {
            GlobalSettings.enableBluetooth = true
            searchSpy.clear()
            pageLoader.active = true
            // The search the page starts begins and ends.
            tryCompare(searchSpy, "count", 2)
            tryVerify(function() { return rowButton("crank") !== null })
            verify(refresh().enabled)

            mouseClick(rowButton("crank"))
            tryCompare(rowButton("crank"), "text", "Remove pairing")
            tryVerify(function() { return scripted.storedDevices() === 2 })

            mouseClick(rowButton("crank"))
            tryVerify(function() { return scripted.storedDevices() === 1 })
            var grabbed = false
            pageLoader.item.grabToImage(function(result) {
                result.saveToFile(outputDir + "/bluetooth-devices-page.png")
                grabbed = true
            })
            tryVerify(function() { return grabbed })
        }

        function test_switchedOffNoSearch() {
            GlobalSettings.enableBluetooth = false
            pageLoader.active = true
            wait(50)
            verify(!BluetoothManager.isSearching)
            verify(!refresh().enabled)
        }
    }
}
