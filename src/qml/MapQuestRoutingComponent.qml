import QtQuick 2.12
import QtQuick.Controls 2.12
import "components"

// The MapQuest options of one route, on the route calculation page. Each
// control writes its property of the provider as soon as it changes.
Column {
    id: component

    property var provider: null

    // The controls have written everything already.
    function applySettings() {}

    spacing: 8

    Label { text: qsTr("Avoid") + GlobalSettings.emptyString; font.bold: true }
    Repeater {
        model: [
            {"property": "avoidLimitedAccess", "text": QT_TR_NOOP("limited access")},
            {"property": "avoidFerry", "text": QT_TR_NOOP("ferries")},
            {"property": "avoidTollRoads", "text": QT_TR_NOOP("toll roads")},
            {"property": "avoidUnpaved", "text": QT_TR_NOOP("unpaved")},
            {"property": "avoidSeasonalClosure", "text": QT_TR_NOOP("seasonal closure")},
            {"property": "avoidCountryCrossing", "text": QT_TR_NOOP("country crossing")}
        ]
        CheckBox {
            objectName: modelData.property + "Box"
            text: qsTr(modelData.text) + GlobalSettings.emptyString
            checked: component.provider[modelData.property]
            onToggled: component.provider[modelData.property] = checked
        }
    }
    CheckBox {
        objectName: "optimizedRouteBox"
        text: qsTr("Optimized route") + GlobalSettings.emptyString
        checked: component.provider.optimizedRoute
        onToggled: component.provider.optimizedRoute = checked
    }

    Label {
        width: parent.width
        wrapMode: Text.Wrap
        text: qsTr("Cycling factor (a value of < 1 favors cycling on non-bike lane roads.)") + GlobalSettings.emptyString
    }
    // The factor from 0.1 to 100 in steps of 0.1, shown with two decimals.
    NumberSpinBox {
        objectName: "cyclingFactorBox"
        decimals: 2
        from: 10
        to: 10000
        stepSize: 10
        value: Math.round(component.provider.cyclingFactor * unit)
        onValueModified: {
            if (Math.round(component.provider.cyclingFactor * unit) !== value)
                component.provider.cyclingFactor = value / unit
        }
    }

    Label { text: qsTr("Road grade strategy (bicycle only)") + ":" + GlobalSettings.emptyString }
    ComboBox {
        objectName: "roadGradeBox"
        width: Math.min(parent.width, 300)
        model: component.provider.getRoadGrades()
        currentIndex: component.provider.roadGrade
        onActivated: component.provider.roadGrade = index
    }
    ComboBox {
        objectName: "routeTypeBox"
        width: Math.min(parent.width, 300)
        model: component.provider.getRouteTypes()
        currentIndex: component.provider.routeType
        onActivated: component.provider.routeType = index
    }

    WebLink {
        page: "mapquest-directions-page"
        text: qsTr("(C) by MapQuest") + GlobalSettings.emptyString
    }
}
