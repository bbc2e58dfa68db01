import QtQuick 2.12
import QtTest 1.2
import QtCharts 2.3
import "qrc:/qml/components"

// The chart draws what the chart page hands it: labels, one value array,
// the scale start and the fill flag; a new set replaces the old one whole.
Item {
    width: 400
    height: 300

    LineChart {
        id: chart
        anchors.fill: parent
        lineColor: "#2060c0"
        animationOptions: ChartView.NoAnimation
    }

    TestCase {
        name: "LineChart"
        when: windowShown

        // The axis' categories, each at the position the chart gave it.
        function labelPositions() {
            var names = chart.axisLabels.map(function(entry) { return entry.split("@")[0] })
            compare(chart.xAxis.count, names.length)
            compare(String(chart.xAxis.categoriesLabels), String(names))
            return chart.axisLabels
        }

        // A pixel just above the bottom of the plot area, in its middle.
        function pixelAboveAxis(image) {
            return image.pixel(chart.plotArea.x + chart.plotArea.width / 2,
                               chart.plotArea.y + chart.plotArea.height - 4)
        }

        function near(colour, r, g, b) {
            return Math.abs(colour.r - r) + Math.abs(colour.g - g) + Math.abs(colour.b - b) < 0.12
        }

        function test_filledSeries() {
            chart.setData(["0 km", "", "", "", "2.00 km", "", "", "", "4.00 km"],
                          [400, 410, 430, 420, 460, 450, 440, 470, 480], 390, true)
            compare(chart.valueCount, 9)
            compare(chart.lineSeries.count, 9)
            compare(chart.lineSeries.at(4).y, 460)
            compare(labelPositions(), ["0 km@0", "2.00 km@4", "4.00 km@8"])
            compare(chart.yAxis.min, 390)
            verify(chart.yAxis.max >= 480)
            verify(chart.areaSeries.visible)
            // 45 % of the line colour over white, once the chart has drawn the new series.
            var filled = function(image) {
                return near(pixelAboveAxis(image), 0.55 + 0.45 * 0x20 / 255, 0.55 + 0.45 * 0x60 / 255,
                            0.55 + 0.45 * 0xc0 / 255)
            }
            tryVerify(function() { return filled(grabImage(chart)) }, busyMachineTimeoutMs)
            var image = grabImage(chart)
            verify(filled(image), String(pixelAboveAxis(image)))
        }

        function test_lineAcrossZero() {
            chart.setData(["0 km", "", "1.00 km", "", "2.00 km"], [0, 3.5, -2, 1, -4.2], -9, false)
            compare(chart.lineSeries.count, 5)
            compare(chart.yAxis.min, -9)
            verify(!chart.areaSeries.visible)
            verify(chart.lineSeries.visible)
            var linePixels = function(image) {
                var count = 0
                for (var x = chart.plotArea.x; x < chart.plotArea.x + chart.plotArea.width; x += 2) {
                    for (var y = chart.plotArea.y; y < chart.plotArea.y + chart.plotArea.height; ++y) {
                        if (near(image.pixel(x, y), 0x20 / 255, 0x60 / 255, 0xc0 / 255))
                            ++count
                    }
                }
                return count
            }
            var filled = function(image) {
                return near(pixelAboveAxis(image), 0.55 + 0.45 * 0x20 / 255, 0.55 + 0.45 * 0x60 / 255,
                            0.55 + 0.45 * 0xc0 / 255)
            }
            // Once the chart has drawn the new series: its line, and no fill.
            tryVerify(function() {
                var shown = grabImage(chart)
                return linePixels(shown) > chart.plotArea.width / 4 && !filled(shown)
            }, busyMachineTimeoutMs)
            var image = grabImage(chart)
            verify(!filled(image))
            verify(linePixels(image) > chart.plotArea.width / 4, linePixels(image))
        }

        function test_newDataReplacesOld() {
            chart.setData(["0 km", "", "", "", "", "", "", "", "", "9 km"], [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], 0, true)
            chart.setData(["0 km", "", "3 km"], [5, 6, 7], 2, true)
            compare(chart.lineSeries.count, 3)
            compare(labelPositions(), ["0 km@0", "3 km@2"])
            compare(chart.xAxis.max, 2)
            chart.setData([], [], 0, true)
            compare(chart.lineSeries.count, 0)
            compare(chart.xAxis.categoriesLabels.length, 0)
        }
    }
}
