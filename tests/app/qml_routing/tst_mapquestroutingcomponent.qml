import QtQuick 2.12
import QtTest 1.12
import eu.ombrelin 1.0

// The MapQuest options of a route write the provider's properties as they change.
Item {
    id: root
    width: 500
    height: 800

    Loader {
        id: loader
        anchors.fill: parent
    }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "MapQuestRoutingComponent"
        when: windowShown

        function init() {
            mapQuest.avoidFerry = false
            mapQuest.avoidTollRoads = false
            mapQuest.optimizedRoute = false
            mapQuest.cyclingFactor = 1
            mapQuest.roadGrade = 0
            mapQuest.routeType = 0
            loader.setSource("qrc:/qml/MapQuestRoutingComponent.qml", {"provider": mapQuest})
            tryCompare(loader, "status", Loader.Ready, busyMachineTimeoutMs)
        }

        function test_checkBoxesWriteTheirFlags_data() {
            return [
                {tag: "limited access", box: "avoidLimitedAccessBox", property: "avoidLimitedAccess"},
                {tag: "ferries", box: "avoidFerryBox", property: "avoidFerry"},
                {tag: "toll roads", box: "avoidTollRoadsBox", property: "avoidTollRoads"},
                {tag: "unpaved", box: "avoidUnpavedBox", property: "avoidUnpaved"},
                {tag: "seasonal closure", box: "avoidSeasonalClosureBox", property: "avoidSeasonalClosure"},
                {tag: "country crossing", box: "avoidCountryCrossingBox", property: "avoidCountryCrossing"},
                {tag: "optimized", box: "optimizedRouteBox", property: "optimizedRoute"}
            ]
        }

        function test_checkBoxesWriteTheirFlags(data) {
            mapQuest[data.property] = false
            var box = find(loader.item, data.box)
            verify(box, data.box)
            compare(box.text, data.tag === "optimized" ? "Optimized route" : data.tag)
            mouseClick(box)
            compare(mapQuest[data.property], true)
            mouseClick(box)
            compare(mapQuest[data.property], false)
            // And the box follows the provider.
            mapQuest[data.property] = true
            compare(box.checked, true)
            mapQuest[data.property] = false
        }

        function test_cyclingFactorInTenths() {
            var spin = find(loader.item, "cyclingFactorBox")
            compare(spin.displayText, Number(1).toLocaleString(spin.locale, "f", 2))
            spin.decrease()
            spin.valueModified()
            fuzzyCompare(mapQuest.cyclingFactor, 0.9, 1e-6)
            // The box follows the provider, within its bounds.
            mapQuest.cyclingFactor = 100
            compare(spin.value, spin.to)
            mapQuest.cyclingFactor = 0.1
            compare(spin.value, spin.from)
            spin.decrease()
            compare(spin.value, spin.from)
            // Typed: a number in the box's notation; a text that is no number yet keeps the value.
            compare(spin.valueFromText(Number(2.5).toLocaleString(spin.locale, "f", 2), spin.locale), 250)
            compare(spin.valueFromText("", spin.locale), spin.value)
            compare(spin.valueFromText(spin.locale.decimalPoint, spin.locale), spin.value)
        }

        function test_listsOfGradesAndRouteTypes() {
            var grades = find(loader.item, "roadGradeBox")
            var types = find(loader.item, "routeTypeBox")
            compare(grades.count, 7)
            compare(types.count, 5)
            compare(grades.textAt(3), "Avoid all hills")
            compare(types.textAt(2), "Bicycle")
            grades.activated(3)
            compare(mapQuest.roadGrade, 3)
            compare(grades.currentIndex, 3)
            types.activated(2)
            compare(mapQuest.routeType, 2)
            mapQuest.routeType = 4
            compare(types.currentIndex, 4)
        }

        function test_applySettingsChangesNothing() {
            mapQuest.avoidFerry = true
            loader.item.applySettings()
            compare(mapQuest.avoidFerry, true)
            compare(mapQuest.cyclingFactor, 1)
        }
    }
}
