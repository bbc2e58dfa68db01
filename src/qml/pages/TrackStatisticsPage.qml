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

    // Numbers and dates as the interface language writes them.
    readonly property var shown: GlobalSettings.interfaceNotation
    function distance(metres) { return MapUnitsHandler.getStringForDistance(Math.floor(metres)) }
    function speed(kmh) { return shown.number(MapUnitsHandler.convertFromKilometers(kmh), 2) + " " + MapUnitsHandler.getLongDistanceString() + "/h" }
    function height(metres) { return shown.number(MapUnitsHandler.convertFromMeters(metres), 0) + " " + MapUnitsHandler.getShortDistanceString() }
    function percent(ratio) { return shown.number(ratio * 100, 1) + " %" }
    function whole(value) { return shown.number(value, 0) }
    function duration(ms) { return MapUnitsHandler.getDurationAsString(ms) }
    // A figure of time or speed: "-" for a track whose points carry no times.
    function timed(text) { return s.hasTimes ? text : "-" }

    // Rows of [label, text]; a sensor row only when the track has its values.
    readonly property var rows: !s ? [] : [
        [qsTr("Start"), timed(shown.dateTime(s.startTime))],
        [qsTr("Finish"), timed(shown.dateTime(s.finishTime))],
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
    ].concat(s.maxWatt > 0 ? [[qsTr("Power avg. / min. / max."), whole(s.avgWatt) + " / " + whole(s.minWatt) + " / " + whole(s.maxWatt) + " W"]] : [])
     .concat(s.maxBpm > 0 ? [[qsTr("Heart rate avg. / min. / max."), s.avgBpm + " / " + s.minBpm + " / " + s.maxBpm],
                             [qsTr("Heart beats"), s.totalHeartBeats]] : [])
     .concat(s.maxCadence > 0 ? [[qsTr("Cadence avg. / min. / max."), s.avgCadence + " / " + s.minCadence + " / " + s.maxCadence]] : [])
     .concat(s.minTemperature !== 0 || s.maxTemperature !== 0
             ? [[qsTr("Temperature avg. / min. / max."), MapUnitsHandler.getTemperatureStringFromCelsius(s.avgTemperature) + " / "
                 + MapUnitsHandler.getTemperatureStringFromCelsius(s.minTemperature) + " / "
                 + MapUnitsHandler.getTemperatureStringFromCelsius(s.maxTemperature)]] : [])
     .concat(s.maxLightIntensity > 0 ? [[qsTr("Light avg. / min. / max."), whole(s.avgLightIntensity) + " / " + whole(s.minLightIntensity) + " / " + whole(s.maxLightIntensity)]] : [])
     .concat(s.maxHumidity > 0 ? [[qsTr("Humidity avg. / min. / max."), whole(s.avgHumidity) + " / " + whole(s.minHumidity) + " / " + whole(s.maxHumidity) + " %"]] : [])
     .concat(s.maxAirPressure > 0 ? [[qsTr("Air pressure avg. / min. / max."), whole(s.avgAirPressure) + " / " + whole(s.minAirPressure) + " / " + whole(s.maxAirPressure)]] : [])
     .concat(s.calories > 0 ? [[qsTr("Calories"), s.calories]] : [])
     .concat(s.steps > 0 ? [[qsTr("Steps"), s.steps]] : [])

    title: qsTr("Statistics") + GlobalSettings.emptyString

    Component.onDestruction: {
        if (statsObject)
            statsObject.destroy()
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
