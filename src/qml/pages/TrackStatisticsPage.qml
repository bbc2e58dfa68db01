import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0
import "../components"

// The statistics of one track and its table of 1000-metre sections, from the
// TrackStatsObject that the map handler made for the track. The page owns
// the object and destroys it when it closes.
PageBase {
    id: page

    property TrackStatsObject statsObject: null
    readonly property var s: statsObject

    function distance(metres) { return MapUnitsHandler.getStringForDistance(Math.floor(metres)) }
    function speed(kmh) { return MapUnitsHandler.convertFromKilometers(kmh).toFixed(2) + " " + MapUnitsHandler.getLongDistanceString() + "/h" }
    function height(metres) { return MapUnitsHandler.convertFromMeters(metres).toFixed(0) + " " + MapUnitsHandler.getShortDistanceString() }
    function percent(ratio) { return (ratio * 100).toFixed(1) + " %" }
    function duration(ms) { return MapUnitsHandler.getDurationAsString(ms) }
    // A figure of time or speed: "-" for a track whose points carry no times.
    function timed(text) { return s.hasTimes ? text : "-" }

    // Rows of [label, text]; a sensor row only when the track has its values.
    readonly property var rows: !s ? [] : [
        [qsTr("Start"), timed(GlobalMapHandler.getDateStringFromTime(s.startTime))],
        [qsTr("Finish"), timed(GlobalMapHandler.getDateStringFromTime(s.finishTime))],
        [qsTr("Points"), s.pointCount],
        [qsTr("Distance"), distance(s.distanceUp + s.distanceDown)],
        [qsTr("Distance up / down"), distance(s.distanceUp) + " / " + distance(s.distanceDown)],
        [qsTr("Duration"), timed(duration(s.duration))],
        [qsTr("Moving time"), timed(duration(s.movingDuration))],
        [qsTr("Average speed"), timed(speed(s.avgSpeed))],
        [qsTr("Average moving speed"), timed(speed(s.avgMovingSpeed))],
        [qsTr("Max. speed"), timed(speed(s.maxSpeed))],
        [qsTr("Ascent / descent"), height(s.ascent) + " / " + height(s.descent)],
        [qsTr("Time up / down"), timed(duration(s.ascentTime) + " / " + duration(s.descentTime))],
        [qsTr("Altitude min. / max."), height(s.minAltitude) + " / " + height(s.maxAltitude)],
        [qsTr("Average slope up / down"), percent(s.avgSlopePercentUp) + " / " + percent(s.avgSlopePercentDown)],
        [qsTr("Max. slope up / down"), percent(s.maxSlopePercent) + " / " + percent(s.minSlopePercent)]
    ].concat(s.maxWatt > 0 ? [[qsTr("Power avg. / min. / max."), s.avgWatt.toFixed(0) + " / " + s.minWatt.toFixed(0) + " / " + s.maxWatt.toFixed(0) + " W"]] : [])
     .concat(s.maxBpm > 0 ? [[qsTr("Heart rate avg. / min. / max."), s.avgBpm + " / " + s.minBpm + " / " + s.maxBpm],
                             [qsTr("Heart beats"), s.totalHeartBeats]] : [])
     .concat(s.maxCadence > 0 ? [[qsTr("Cadence avg. / min. / max."), s.avgCadence + " / " + s.minCadence + " / " + s.maxCadence]] : [])
     .concat(s.minTemperature !== 0 || s.maxTemperature !== 0
             ? [[qsTr("Temperature avg. / min. / max."), MapUnitsHandler.getTemperatureStringFromCelsius(s.avgTemperature) + " / "
                 + MapUnitsHandler.getTemperatureStringFromCelsius(s.minTemperature) + " / "
                 + MapUnitsHandler.getTemperatureStringFromCelsius(s.maxTemperature)]] : [])
     .concat(s.maxLightIntensity > 0 ? [[qsTr("Light avg. / min. / max."), s.avgLightIntensity.toFixed(0) + " / " + s.minLightIntensity.toFixed(0) + " / " + s.maxLightIntensity.toFixed(0)]] : [])
     .concat(s.maxHumidity > 0 ? [[qsTr("Humidity avg. / min. / max."), s.avgHumidity.toFixed(0) + " / " + s.minHumidity.toFixed(0) + " / " + s.maxHumidity.toFixed(0) + " %"]] : [])
     .concat(s.maxAirPressure > 0 ? [[qsTr("Air pressure avg. / min. / max."), s.avgAirPressure.toFixed(0) + " / " + s.minAirPressure + " / " + s.maxAirPressure]] : [])
     .concat(s.calories > 0 ? [[qsTr("Calories"), s.calories]] : [])
     .concat(s.steps > 0 ? [[qsTr("Steps"), s.steps]] : [])

    title: qsTr("Statistics") + GlobalSettings.emptyString

    Component.onDestruction: {
        if (statsObject)
            statsObject.destroy()
    }

    Connections {
        target: page.statsObject
        function onStatsUpdated() {
            GlobalMapHandler.showProgressIndicator = false
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.height + 20
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 2

            Repeater {
                objectName: "statisticsRows"
                model: page.rows
                delegate: Row {
                    width: content.width
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width * 0.5
                        text: modelData[0] + GlobalSettings.emptyString
                        color: GlobalAppStyle.textColor
                        font.pixelSize: 15
                        elide: Text.ElideRight
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width * 0.5
                        text: modelData[1]
                        color: GlobalAppStyle.textColor
                        font.pixelSize: 15
                        font.bold: true
                        elide: Text.ElideRight
                    }
                }
            }

            Text {
                topPadding: 15
                text: qsTr("Sections") + GlobalSettings.emptyString
                font.pixelSize: 18
                font.bold: true
                color: GlobalAppStyle.textColor
            }

            Repeater {
                objectName: "sectionRows"
                model: page.statsObject ? page.statsObject.sections : null
                delegate: Rectangle {
                    width: content.width
                    height: 28
                    color: model.isHeader ? GlobalAppStyle.styleColor
                                          : index % 2 ? GlobalAppStyle.flatFrameColor : GlobalAppStyle.backgroundColor
                    Row {
                        anchors.fill: parent
                        Repeater {
                            model: [col1, col2, col3, col4, col5, col6]
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width / 6
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData
                                horizontalAlignment: Text.AlignHCenter
                                font.pixelSize: 13
                                font.bold: isHeader
                                color: isHeader ? GlobalAppStyle.selectedTextColor : GlobalAppStyle.textColor
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
    }
}
