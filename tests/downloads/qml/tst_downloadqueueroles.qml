import QtQuick 2.15
import QtTest 1.15

// The download page's view of the queue: each row shows its state text,
// progress and the reason of a failure through the model roles, and they
// change as the download runs. The rows are style links (type 4), which stay
// listed once the library has taken their files, as links to maps do not.
Item {
    id: root
    width: 400
    height: 300

    // Every text each row has shown, oldest first.
    property var shown: ({})

    ListView {
        id: queueView
        anchors.fill: parent
        model: fileDownloads.ptrDownloadQueue
        delegate: Text {
            // Why the row failed, as the download page shows it.
            readonly property string reason: failureReason
            width: queueView.width
            text: qtObject.getStringForState(itemState) + " " + Math.floor(progress * 100) + "%"
            onTextChanged: {
                var texts = root.shown[index] || []
                texts.push(text)
                root.shown[index] = texts
            }
        }
    }

    TestCase {
        name: "DownloadQueueRoles"
        when: windowShown

        function rowText(row) {
            var delegate = queueView.itemAtIndex(row)
            return delegate ? delegate.text : ""
        }

        function percents(texts, state) {
            return texts.filter(function(text) { return text.indexOf(state + " ") === 0 })
                        .map(function(text) { return parseInt(text.split(" ")[1]) })
        }

        function test_statesAndProgressChange() {
            var row = queueView.count
            fileDownloads.downloadFile(serverUrl + "/slow.map", "roles.map", 4)
            compare(queueView.count, row + 1)
            tryVerify(function() { return rowText(row) === "Downloaded 100%" }, busyMachineTimeoutMs)

            var texts = root.shown[row]
            var downloading = percents(texts, "Downloading")
            verify(downloading.length >= 3, "progress steps: " + texts)
            for (var i = 1; i < downloading.length; ++i)
                verify(downloading[i] >= downloading[i - 1], "progress only grows: " + texts)
            verify(downloading[downloading.length - 1] > downloading[0])
            compare(texts[texts.length - 1], "Downloaded 100%")
        }

        function test_failedRowSaysWhy() {
            var row = queueView.count
            fileDownloads.downloadFile(serverUrl + "/missing.map", "missing.map", 4)
            tryVerify(function() { return rowText(row).indexOf("Failed ") === 0 }, busyMachineTimeoutMs)
            var reason = queueView.itemAtIndex(row).reason
            verify(reason.indexOf(serverUrl + "/missing.map") >= 0 && reason.indexOf("Not Found") >= 0, reason)
        }

        function test_pauseAndResume() {
            var row = queueView.count
            fileDownloads.downloadFile(serverUrl + "/slow.map", "paused.map", 4)
            compare(queueView.count, row + 1)
            tryVerify(function() {
                var text = rowText(row)
                return text.indexOf("Downloading ") === 0 && parseInt(text.split(" ")[1]) >= 10
            }, busyMachineTimeoutMs)

            var item = fileDownloads.ptrDownloadQueue.get(row)
            fileDownloads.pauseDownloadItem(item)
            tryVerify(function() { return rowText(row).indexOf("Paused ") === 0 }, busyMachineTimeoutMs)
            var pausedAt = parseInt(rowText(row).split(" ")[1])

            fileDownloads.downloadItem(item)
            tryVerify(function() { return rowText(row) === "Downloaded 100%" }, busyMachineTimeoutMs)
            // Continued from the bytes on disk: no step back below the pause.
            var texts = root.shown[row]
            var pause = texts.indexOf("Paused " + pausedAt + "%")
            verify(pause > 0, "paused: " + texts)
            var resumed = percents(texts.slice(pause), "Downloading")
            verify(resumed.length > 0, "downloading again: " + texts)
            for (var i = 0; i < resumed.length; ++i)
                verify(resumed[i] >= pausedAt, "resumed from the pause: " + texts)
        }
    }
}
