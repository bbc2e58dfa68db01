import QtQuick 2.12
import QtTest 1.12
import eu.ombrelin 1.0
import "qrc:/qml/components"

// The menu panel over entries declared the way the window declares them.
Item {
    id: root
    width: 300
    height: 600

    BaseMenuItemListModel { id: menuModel }

    BaseMenuItem {
        id: first
        label: "First"
        section: "One"
        Component.onCompleted: menuModel.prepend(first)
    }
    BaseMenuItem {
        id: second
        label: "Second"
        section: "One"
        Component.onCompleted: menuModel.prepend(second)
    }
    BaseMenuItem {
        id: kept
        label: "Kept open"
        section: "Two"
        closeOnTrigger: false
        Component.onCompleted: menuModel.prepend(kept)
    }
    BaseMenuItem {
        id: last
        label: "Last"
        section: "Two"
        Component.onCompleted: menuModel.prepend(last)
    }

    MainMenuItem {
        id: panel
        anchors.fill: parent
        model: menuModel
    }

    SignalSpy { id: firstTriggered; target: first; signalName: "menuTriggered" }
    SignalSpy { id: secondTriggered; target: second; signalName: "menuTriggered" }
    SignalSpy { id: keptTriggered; target: kept; signalName: "menuTriggered" }
    SignalSpy { id: closing; target: panel; signalName: "closeRequested" }

    TestCase {
        name: "MainMenuItem"
        when: windowShown

        // The shown items named @p name in the list's rows (each row holds its
        // entry, and the first row of a group its heading too).
        function shownInRows(name) {
            var list = findChild(panel, "menuList")
            var found = []
            for (var i = 0; i < list.contentItem.children.length; ++i) {
                var slot = list.contentItem.children[i]
                if (!slot.visible)
                    continue
                var pending = [slot]
                while (pending.length > 0) {
                    var candidate = pending.shift()
                    if (candidate.objectName === name)
                        found.push(candidate)
                    for (var c = 0; c < candidate.children.length; ++c)
                        pending.push(candidate.children[c])
                }
            }
            return found
        }

        function rowOf(entry) {
            var rows = shownInRows("menuEntry")
            for (var i = 0; i < rows.length; ++i) {
                if (rows[i].label === entry.label)
                    return rows[i]
            }
            return null
        }

        // Where @p item sits in the panel.
        function topOf(item) {
            return item.mapToItem(panel, 0, 0).y
        }

        // The headings and entries that show, top to bottom, each as "title at top, height".
        function layout() {
            var shown = []
            var headings = shownInRows("menuSection")
            for (var h = 0; h < headings.length; ++h) {
                if (headings[h].height > 0)
                    shown.push({top: topOf(headings[h]), text: "heading " + headings[h].title + " at "
                                + topOf(headings[h]) + ", " + headings[h].height})
            }
            var rows = shownInRows("menuEntry")
            for (var r = 0; r < rows.length; ++r) {
                if (rows[r].height > 0)
                    shown.push({top: topOf(rows[r]), text: "entry " + rows[r].label + " at " + topOf(rows[r])
                                + ", " + rows[r].height})
            }
            shown.sort(function (a, b) { return a.top - b.top })
            return shown.map(function (part) { return part.text }).join("; ")
        }

        function init() {
            firstTriggered.clear()
            secondTriggered.clear()
            keptTriggered.clear()
            closing.clear()
            second.visible = true
            first.section = second.section = "One"
            kept.section = last.section = "Two"
        }

        function test_declarationOrderIsTheListOrder() {
            compare(menuModel.count, 4)
            compare(menuModel.get(0), first)
            compare(menuModel.get(1), second)
            compare(menuModel.get(2), kept)
            compare(menuModel.get(3), last)
        }

        function test_clickingTheSameEntryTwiceTriggersTwice() {
            var row = rowOf(first)
            mouseClick(row)
            mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
            compare(firstTriggered.count, 2)
            compare(firstTriggered.signalArguments[0][0], 0)
            compare(firstTriggered.signalArguments[1][0], 0)
            compare(first.triggerMenu, 0)
            compare(closing.count, 2)
        }

        function test_aHiddenEntryTakesNoRoomAndCannotBeClicked() {
            var row = rowOf(second)
            var height = row.height
            var keptY = topOf(rowOf(kept))
            var where = row.mapToItem(panel, 10, 5)
            second.visible = false
            compare(row.height, 0)
            verify(!row.visible)
            // The rows below move up: where it was lies now the next section's heading.
            tryVerify(function () { return topOf(rowOf(kept)) === keptY - height }, busyMachineTimeoutMs)
            mouseClick(panel, where.x, where.y)
            compare(secondTriggered.count, 0)
            compare(keptTriggered.count, 0)
            compare(closing.count, 0)

            second.visible = true
            compare(row.height, height)
            tryVerify(function () { return topOf(rowOf(kept)) === keptY }, busyMachineTimeoutMs)
            compare(menuModel.get(1), second)
            mouseClick(row)
            compare(secondTriggered.count, 1)
            compare(secondTriggered.signalArguments[0][0], 1)
        }

        function test_anEntryThatStaysOpenDoesNotCloseTheMenu() {
            mouseClick(rowOf(kept))
            compare(keptTriggered.count, 1)
            compare(closing.count, 0)
            panel.closeMenuOnSelect = false
            mouseClick(rowOf(first))
            compare(closing.count, 0)
            panel.closeMenuOnSelect = true
        }

        function test_renamedSectionsKeepTheLayout() {
            var before = layout()
            compare(before, "heading One at 0, 70; entry First at 70, 64; entry Second at 134, 64; "
                    + "heading Two at 198, 70; entry Kept open at 268, 64; entry Last at 332, 64")
            // As a language switch renames them: one entry after the other, the
            // groups parting and joining on the way.
            first.section = "Eins"
            kept.section = "Zwei"
            second.section = "Eins"
            last.section = "Zwei"
            var expected = before.replace("One", "Eins").replace("Two", "Zwei")
            for (var waited = 0; layout() !== expected && waited < 5000; waited += 50)
                wait(50)
            compare(layout(), expected)
            // Every row takes its clicks where it shows.
            var row = rowOf(first)
            mouseClick(row)
            compare(firstTriggered.count, 1)
            mouseClick(panel, 20, topOf(rowOf(second)) + 10)
            compare(secondTriggered.count, 1)
        }

        function test_aCheckedEntryShowsItsMarker() {
            var marker = findChild(rowOf(last), "checkMarker")
            verify(!marker.visible)
            last.checked = true
            verify(marker.visible)
            last.checked = false
        }
    }
}
