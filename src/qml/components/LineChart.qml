import QtQuick 2.12
import QtCharts 2.3

// A line chart of one series over Qt Charts: the values at x = 0, 1, 2 …,
// the non-empty labels written under their positions, the value axis
// starting at scaleStartValue, the area under the line filled on request.
// setData() draws a new series.
ChartView {
    id: chart

    property var labels: []
    property var values: []
    property real scaleStartValue: 0
    property bool fill: true
    property color lineColor: "steelblue"
    // The name of the values with their unit, written along the value axis.
    property string valueTitle: ""
    // The labels on the x axis, each as "label@position".
    property var axisLabels: []
    readonly property int valueCount: values ? values.length : 0
    property alias xAxis: xAxis
    property alias yAxis: yAxis
    property alias lineSeries: line
    property alias areaSeries: area

    // Draws @p newValues with @p newLabels; the value axis starts at @p scaleStart.
    function setData(newLabels, newValues, scaleStart, fillArea) {
        labels = newLabels || []
        values = newValues || []
        scaleStartValue = scaleStart
        fill = fillArea
        redraw()
    }

    function redraw() {
        line.clear()
        base.clear()
        var top = scaleStartValue
        for (var i = 0; i < valueCount; ++i) {
            line.append(i, values[i])
            base.append(i, scaleStartValue)
            top = Math.max(top, values[i])
        }
        while (xAxis.count > 0)
            xAxis.remove(xAxis.categoriesLabels[0])
        var shown = []
        for (var j = 0; j < labels.length && j < valueCount; ++j) {
            if (labels[j] !== "") {
                xAxis.append(labels[j], j)
                shown.push(labels[j] + "@" + j)
            }
        }
        axisLabels = shown
        xAxis.min = 0
        xAxis.max = Math.max(1, valueCount - 1)
        yAxis.min = scaleStartValue
        yAxis.max = top > scaleStartValue ? top + (top - scaleStartValue) * 0.05 : scaleStartValue + 1
    }

    antialiasing: true
    // The value axis writes its numbers in the notation of `locale`.
    localizeNumbers: true
    legend.visible: false
    backgroundRoundness: 0
    margins.left: 0
    // The last label sits centred on the right end of the axis: room for its right half.
    margins.right: Math.ceil(lastLabelMetrics.width / 2) + 2
    margins.top: 0
    margins.bottom: 0

    TextMetrics {
        id: lastLabelMetrics
        font: xAxis.labelsFont
        text: chart.valueCount > 0 ? chart.labels[chart.valueCount - 1] || "" : ""
    }

    CategoryAxis {
        id: xAxis
        labelsPosition: CategoryAxis.AxisLabelsPositionOnValue
        gridVisible: false
    }
    ValueAxis {
        id: yAxis
        tickCount: 5
        titleText: chart.valueTitle
    }

    LineSeries {
        id: line
        objectName: "chartLine"
        axisX: xAxis
        axisY: yAxis
        color: chart.lineColor
        width: 2
        visible: !chart.fill
    }
    AreaSeries {
        id: area
        objectName: "chartArea"
        axisX: xAxis
        axisY: yAxis
        upperSeries: line
        // The floor of the area, at the scale start; not a series of the chart itself.
        lowerSeries: LineSeries { id: base }
        visible: chart.fill
        color: Qt.rgba(chart.lineColor.r, chart.lineColor.g, chart.lineColor.b, 0.45)
        borderColor: chart.lineColor
        borderWidth: 2
    }
}
