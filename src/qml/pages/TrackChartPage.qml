import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import eu.ombrelin 1.0
import "../components"

// The chart of one track: altitude, speed or slope over distance or time,
// from the TrackChartObject that the map handler made for the track. The
// page owns the object and destroys it when it closes.
PageBase {
    id: page

    property TrackChartObject chartObject: null

    // Computes the series for a chart of the given width.
    function refresh(width) {
        if (chartObject)
            chartObject.updateStats(Math.max(1, Math.round(width)))
    }

    function showSeries() {
        chart.setData(chartObject.getValues(0), chartObject.getValues(1), chartObject.minChartValue,
                      chartObject.fillDataset)
    }

    // A track without recorded times has no speed series and no time axis.
    readonly property bool hasTimes: chartObject !== null && chartObject.hasTimes
    // The series offered, as [setting value, name, unit].
    readonly property var seriesChoices: {
        var choices = [[TrackChartObject.ChartDataType_Altitude, qsTr("Altitude") + GlobalSettings.emptyString, MapUnitsHandler.getShortDistanceString()]]
        if (hasTimes)
            choices.push([TrackChartObject.ChartDataType_Speed, qsTr("Speed") + GlobalSettings.emptyString, MapUnitsHandler.getLongDistanceString() + "/h"])
        choices.push([TrackChartObject.ChartDataType_Slope, qsTr("Slope") + GlobalSettings.emptyString, "%"])
        return choices
    }
    // The row of the shown series: the chosen one, altitude when it is not offered.
    readonly property int seriesRow: {
        for (var i = 0; i < seriesChoices.length; ++i) {
            if (seriesChoices[i][0] === GlobalSettings.chartYAxisType1)
                return i
        }
        return 0
    }

    title: qsTr("Chart") + GlobalSettings.emptyString

    // The first series once the chart exists, also for an object handed in later.
    property bool chartReady: false
    onChartObjectChanged: {
        if (chartReady)
            refresh(100)
    }
    Component.onCompleted: {
        chartReady = true
        refresh(100)
    }
    Component.onDestruction: {
        if (chartObject)
            chartObject.destroy()
    }

    Connections {
        target: page.chartObject
        function onStatsUpdated() {
            page.showSeries()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            ComboBox {
                objectName: "chartSeriesChoice"
                Layout.fillWidth: true
                model: page.seriesChoices.map(function(choice) { return choice[1] })
                currentIndex: page.seriesRow
                onActivated: {
                    GlobalSettings.chartYAxisType1 = page.seriesChoices[index][0]
                    page.refresh(chart.width)
                }
            }
            ComboBox {
                objectName: "chartAxisChoice"
                Layout.fillWidth: true
                enabled: page.hasTimes
                model: [qsTr("Distance") + GlobalSettings.emptyString, qsTr("Time") + GlobalSettings.emptyString]
                currentIndex: GlobalSettings.chartXAxisType === 0 || !page.hasTimes ? 0 : 1
                onActivated: {
                    GlobalSettings.chartXAxisType = index
                    page.refresh(chart.width)
                }
            }
            Button {
                objectName: "chartUpdateButton"
                text: qsTr("Update") + GlobalSettings.emptyString
                onClicked: page.refresh(chart.width)
            }
        }

        LineChart {
            id: chart
            objectName: "trackChart"
            // The value axis as the interface language writes numbers, like the labels under it.
            locale: GlobalSettings.interfaceNotation.locale
            Layout.fillWidth: true
            Layout.fillHeight: true
            lineColor: GlobalAppStyle.styleColor
            valueTitle: page.seriesChoices[page.seriesRow][1] + " (" + page.seriesChoices[page.seriesRow][2] + ")"
        }
    }
}
