import QtQuick 2.12
import QtTest 1.12

// The product and style download pages over real catalogues: rows under
// their sections, hidden by a search; the row menu by the state of the
// product's queue entry, and why it failed; the progress indicator closed by
// the catalogue; markup in a catalogue shown as text, never fetching what it
// names.
Item {
    id: root
    width: 600
    height: 800

    property var page: null

    function mapsReply() {
        return [
            {"cat": "usa", "pid": "Texas", "fn": "texas.map", "fs": "1024"},
            {"cat": "europe", "pid": "Germany", "k": "Bavaria", "fn": "germany.map", "fs": "1024"},
            {"cat": "europe", "pid": "France", "fn": "france.map"},
            {"cat": "arctic", "pid": "Svalbard", "fn": "held.map"}
        ]
    }

    TestCase {
        name: "CataloguePages"
        when: windowShown

        function findAll(item, name, found) {
            found = found || []
            if (item.objectName === name)
                found.push(item)
            for (var i = 0; i < item.children.length; ++i)
                findAll(item.children[i], name, found)
            return found
        }

        function shownTexts(list, name) {
            var top = function(item) { return item.mapToItem(list.contentItem, 0, 0).y }
            return findAll(list.contentItem, name).filter(function(item) { return item.visible && item.height > 0 })
                                                  .sort(function(a, b) { return top(a) - top(b) })
        }

        // The list lays its delegates and section headings out after the model changes, possibly
        // a few frames later on a busy machine: wait for what the user would see.
        function compareShown(list, name, expected) {
            var texts = function() { return shownTexts(list, name).map(function(item) { return item.text }) }
            tryVerify(function() { return JSON.stringify(texts()) === JSON.stringify(expected) }, busyMachineTimeoutMs)
            compare(texts(), expected)
        }

        function openPage(file, properties) {
            var component = Qt.createComponent("qrc:/qml/pages/" + file)
            verify(component.status === Component.Ready, component.errorString())
            page = component.createObject(root, properties)
            page.anchors.fill = root
            var progress = findChild(page, "progress")
            // The list is asked for after half a second, under the progress indicator.
            var shown = false
            progress.visibleChanged.connect(function() { shown = shown || progress.visible })
            tryVerify(function() { return shown && !progress.visible }, busyMachineTimeoutMs)
            return page
        }

        // The list's rows showing @p entry, once the view has made them.
        function rowsOf(entry) {
            var rows = []
            tryVerify(function() {
                rows = findAll(findChild(root.page, "productList").contentItem, "productRow")
                                .filter(function(row) { return row.entry === entry })
                return rows.length > 0
            }, busyMachineTimeoutMs)
            return rows
        }

        function productOf(catalogue, name) {
            var list = catalogue.remoteProductsList
            for (var i = 0; i < list.count; ++i) {
                if (list.get(i).name === name)
                    return list.get(i)
            }
            return null
        }

        function cleanup() {
            if (root.page)
                root.page.destroy()
            root.page = null
            wait(0)
        }

        function test_rowsUnderSectionsHiddenBySearch() {
            fixture.serveList(root.mapsReply())
            var catalogue = fixture.createProductCatalogue(false)
            openPage("ProductDownloadPage.qml", {"catalogue": catalogue})
            var list = findChild(root.page, "productList")
            tryCompare(list, "count", 4, busyMachineTimeoutMs)

            compareShown(list, "sectionHeading", ["Europe", "USA", "Arctic"])
            compareShown(list, "productName", ["France", "Germany", "Texas", "Svalbard"])

            var field = findChild(root.page, "searchField")
            field.text = "bavaria"
            field.accepted()
            compareShown(list, "productName", ["Germany"])
            compareShown(list, "sectionHeading", [])

            field.text = "TEX"
            mouseClick(findChild(root.page, "searchButton"))
            compareShown(list, "productName", ["Texas"])

            mouseClick(findChild(root.page, "clearButton"))
            compare(field.text, "")
            compareShown(list, "productName", ["France", "Germany", "Texas", "Svalbard"])
            compareShown(list, "sectionHeading", ["Europe", "USA", "Arctic"])
        }

        function test_rowMenuFollowsTheQueue() {
            var paused = fixture.queuePausedMap("/maps/mapsforge/france.map", "france.map")
            fixture.serveList(root.mapsReply())
            var catalogue = fixture.createProductCatalogue(false)
            openPage("ProductDownloadPage.qml", {"catalogue": catalogue})
            tryCompare(findChild(root.page, "productList"), "count", 4, busyMachineTimeoutMs)

            // Without an entry; with details.
            compare(root.page.menuEntries(productOf(catalogue, "Germany")),
                    ["download", "details", "cancelAll", "pauseAll"])
            // A paused entry: download it again or cancel it.
            compare(productOf(catalogue, "France").ptrDownloadItem, paused)
            compare(root.page.menuEntries(productOf(catalogue, "France")),
                    ["download", "cancel", "cancelAll", "pauseAll"])

            // Running (the server holds the answer): cancel or pause, no download.
            var svalbard = productOf(catalogue, "Svalbard")
            catalogue.downloadProduct(svalbard)
            verify(svalbard.ptrDownloadItem !== null)
            compare(root.page.menuEntries(svalbard), ["cancel", "pause", "cancelAll", "pauseAll"])

            // The menu a click opens offers the same, worded.
            mouseClick(rowsOf(svalbard.ptrDownloadItem)[0])
            var menu = findChild(root.page, "rowMenu")
            tryCompare(menu, "opened", true, busyMachineTimeoutMs)
            var texts = []
            for (var i = 0; i < menu.count; ++i)
                texts.push(menu.itemAt(i).text)
            compare(texts, ["Cancel", "Pause", "Cancel all", "Pause all"])
            menu.itemAt(1).triggered()
            menu.close()
            tryCompare(svalbard.ptrDownloadItem, "itemState", 7 /* Paused */, busyMachineTimeoutMs)
            compare(root.page.menuEntries(svalbard), ["download", "cancel", "cancelAll", "pauseAll"])

            // Details open in a message titled "Information".
            root.page.selectedProduct = productOf(catalogue, "Germany")
            root.page.choose("details")
            var details = findChild(root.page, "detailsDialog")
            tryCompare(details, "opened", true, busyMachineTimeoutMs)
            compare(details.title, "Information")
            compare(details.text, "Vector map of: Bavaria.")
            details.close()
        }

        function test_deletedEntryIsNeverRead() {
            // An entry the user added for the same address, which leaves the queue after its import.
            var entry = fixture.queuePausedMap("/maps/mapsforge/germany.map", "germany.map", true)
            fixture.serveList(root.mapsReply())
            var catalogue = fixture.createProductCatalogue(false)
            openPage("ProductDownloadPage.qml", {"catalogue": catalogue})
            tryCompare(findChild(root.page, "productList"), "count", 4, busyMachineTimeoutMs)
            var germany = productOf(catalogue, "Germany")
            compare(germany.ptrDownloadItem, entry)
            compare(rowsOf(entry).length, 1)

            fixture.cancelEntry(entry)
            tryCompare(germany, "ptrDownloadItem", null, busyMachineTimeoutMs)
            var withEntry = function() {
                return findAll(findChild(root.page, "productList").contentItem, "productRow")
                           .filter(function(row) { return row.entry !== null }).length
            }
            tryVerify(function() { return withEntry() === 0 }, busyMachineTimeoutMs)
            compare(withEntry(), 0)
            compare(root.page.menuEntries(germany), ["download", "details", "cancelAll", "pauseAll"])
            catalogue.cancelDownloadProduct(germany)
            catalogue.pauseDownloadProduct(germany)
        }

        function test_failedRowSaysWhy() {
            // No route for the file: the server answers 404.
            fixture.serveList([{"cat": "europe", "pid": "Gone", "fn": "gone.map"}])
            var catalogue = fixture.createProductCatalogue(false)
            openPage("ProductDownloadPage.qml", {"catalogue": catalogue})
            tryCompare(findChild(root.page, "productList"), "count", 1, busyMachineTimeoutMs)
            var gone = productOf(catalogue, "Gone")
            catalogue.downloadProduct(gone)
            tryCompare(gone.ptrDownloadItem, "itemState", 4 /* Failed */, busyMachineTimeoutMs)
            var reasons = []
            tryVerify(function() {
                reasons = findAll(rowsOf(gone.ptrDownloadItem)[0], "productFailure")
                return reasons.length === 1 && reasons[0].visible
            }, busyMachineTimeoutMs)
            verify(reasons[0].text.indexOf("Not Found") >= 0, reasons[0].text)
            compare(reasons[0].textFormat, Text.PlainText)
        }

        function test_overlayPageHidesIcons() {
            fixture.serveList([{"cat": "water", "pid": "Drinking water", "fn": "w.db", "zip_fn": "w.zip"}])
            var catalogue = fixture.createProductCatalogue(true)
            openPage("ProductDownloadPage.qml", {"catalogue": catalogue, "showIcons": false})
            var list = findChild(root.page, "productList")
            tryCompare(list, "count", 1, busyMachineTimeoutMs)
            compareShown(list, "sectionHeading", ["Water"])
        }

        function test_stylePage() {
            fixture.serveList([
                {"cat": "Hiking", "pid": "Alpine", "zip_fn": "https://styles.example/alpine.zip",
                 "co": "https://example.org"},
                {"cat": "Hiking", "pid": "Hostile", "zip_fn": "file:///etc/passwd", "co": "javascript:alert(1)"},
                {"cat": "Cycling", "pid": "Road", "zip_fn": serverUrl + "/held/road.zip"}
            ])
            var downloader = fixture.createStyleDownloader()
            openPage("StyleDownloadPage.qml", {"downloader": downloader})
            var list = findChild(root.page, "styleList")
            tryCompare(list, "count", 3, busyMachineTimeoutMs)
            compareShown(list, "sectionHeading", ["Hiking", "Cycling"])
            var rows = shownTexts(list, "styleRow")
            compare(rows.map(function(row) { return row.enabled }), [true, false, true])
            compare(shownTexts(list, "websiteButton").length, 1)

            // Downloading a style shows the progress until it is cancelled.
            var progress = findChild(root.page, "progress")
            var asked = fixture.requestsTo("/held/")
            mouseClick(rows[2])
            verify(progress.visible)
            compare(progress.text, "Downloading style from server...")
            // Cancelled while the server holds the style.
            tryVerify(function() { return fixture.requestsTo("/held/") > asked }, busyMachineTimeoutMs)
            mouseClick(findChild(progress, "cancelButton"))
            tryCompare(progress, "visible", false, busyMachineTimeoutMs)
        }

        function test_markupIsShownAsText_data() {
            return [{"tag": "maps", "overlays": false}, {"tag": "overlays", "overlays": true}, {"tag": "styles"}]
        }

        function test_markupIsShownAsText(data) {
            var image = "<img src=\"" + fixture.beaconUrl() + "\">"
            var name = image + "<b>Bold</b>"
            var product = {"cat": image + "section", "pid": name, "v": image, "fn": "x.map", "zip_fn": "x.zip",
                           "img": "zz"}
            // The flags of the map catalogue are fetched like the images of markup would be: once
            // the second row's is asked for, the first row has been laid out and drawn.
            fixture.serveList([product, {"cat": "z", "pid": "Last", "fn": "last.map", "img": "last"}])
            var list
            if (data.tag === "styles") {
                openPage("StyleDownloadPage.qml", {"downloader": fixture.createStyleDownloader()})
                list = findChild(root.page, "styleList")
                tryCompare(list, "count", 2, busyMachineTimeoutMs)
                compareShown(list, "styleName", [name, "Last"])
            } else {
                openPage("ProductDownloadPage.qml", {"catalogue": fixture.createProductCatalogue(data.overlays)})
                list = findChild(root.page, "productList")
                tryCompare(list, "count", 2, busyMachineTimeoutMs)
                compareShown(list, "productName", [name, "Last"])
            }
            // Style headings are the catalogue's own, the products' capitalised.
            compareShown(list, "sectionHeading", [image + "section", data.tag === "styles" ? "z" : "Z"])
            waitForRendering(list)
            if (data.tag === "maps")
                tryVerify(function() { return fixture.requestsTo("/images/flags/last") > 0 }, busyMachineTimeoutMs)
            wait(300)
            compare(fixture.beaconHits(), 0)
        }

        function test_cancelledListClosesTheIndicator() {
            // Held back longer than the wait: only the cancel closes the indicator.
            fixture.serveList([], 4 * busyMachineTimeoutMs)
            var asked = fixture.requestsTo("/iap/getProducts")
            var downloader = fixture.createStyleDownloader()
            var component = Qt.createComponent("qrc:/qml/pages/StyleDownloadPage.qml")
            root.page = component.createObject(root, {"downloader": downloader})
            root.page.anchors.fill = root
            var progress = findChild(root.page, "progress")
            tryCompare(progress, "visible", true, busyMachineTimeoutMs)
            compare(progress.text, "Downloading styles list...")
            // Cancelled while the server holds the list.
            tryVerify(function() { return fixture.requestsTo("/iap/getProducts") > asked }, busyMachineTimeoutMs)
            mouseClick(findChild(progress, "cancelButton"))
            tryCompare(progress, "visible", false, busyMachineTimeoutMs)
            compare(findChild(root.page, "styleList").count, 0)
        }
    }
}
