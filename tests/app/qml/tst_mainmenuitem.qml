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

        function rowOf(entry) {
            var list = findChild(panel, "menuList")
            for (var i = 0; i < list.contentItem.children.length; ++i) {
                var row = list.contentItem.children[i]
                if (row.objectName === "menuEntry" && row.label === entry.label)
                    return row
            }
            return null
        }

        function init() {
            firstTriggered.clear()
            secondTriggered.clear()
            keptTriggered.clear()
            closing.clear()
            second.visible = true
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
            var keptY = rowOf(kept).y
            var where = row.mapToItem(panel, 10, 5)
            second.visible = false
            compare(row.height, 0)
            verify(!row.visible)
            // The rows below move up: where it was lies now the next section's heading.
            tryCompare(rowOf(kept), "y", keptY - height)
            mouseClick(panel, where.x, where.y)
            compare(secondTriggered.count, 0)
            compare(keptTriggered.count, 0)
            compare(closing.count, 0)

            second.visible = true
            compare(row.height, height)
            tryCompare(rowOf(kept), "y", keptY)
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

        function test_aCheckedEntryShowsItsMarker() {
            var marker = findChild(rowOf(last), "checkMarker")
            verify(!marker.visible)
            last.checked = true
            verify(marker.visible)
            last.checked = false
        }
    }
}
