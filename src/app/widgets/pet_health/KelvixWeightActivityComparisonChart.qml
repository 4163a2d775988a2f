pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// A kitten's weigh-ins beside its daily distances on one chart with two
// scales: a legend above, the plot, and under it the summary of the day
// under the pointer. The summary's room is always kept, so nothing moves
// when a day is touched. The plot paints into a texture of its own.
Column {
    id: chart
    objectName: "kelvixComparisonChart"

    // A WeightActivityComparisonSeries from the screen's model.
    property var series
    property var birthDate: undefined
    property color weightColor: "#F97316"
    property color activityColor: "#6FB1F0"
    property string weightAxisTitle
    property string activityAxisTitle
    property string weightLegend
    property string activityLegend
    property string ageFormat: "%1"

    readonly property alias touchedDay: plot.touchedDay

    spacing: 8

    Row {
        objectName: "kelvixComparisonLegend"
        spacing: 16
        Repeater {
            model: 2
            Row {
                id: legendEntry
                required property int index
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 5
                    color: legendEntry.index === 0 ? chart.weightColor : chart.activityColor
                }
                Text {
                    objectName: "kelvixComparisonLegend" + legendEntry.index
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: legendEntry.index === 0 ? chart.weightLegend : chart.activityLegend
                    color: "#424242"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    KelvixComparisonPlot {
        id: plot
        objectName: "kelvixComparisonPlot"
        width: chart.width
        height: 232
        series: chart.series
        birthDate: chart.birthDate
        weightColor: chart.weightColor
        activityColor: chart.activityColor
        weightAxisTitle: chart.weightAxisTitle
        activityAxisTitle: chart.activityAxisTitle
        ageFormat: chart.ageFormat
    }

    Item {
        objectName: "kelvixComparisonSummaryArea"
        width: chart.width
        height: 88

        Rectangle {
            id: summary
            objectName: "kelvixComparisonSummary"
            visible: plot.touchedDay >= 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width
            height: summaryColumn.implicitHeight + 16
            radius: 10
            color: "#FAFAFA"
            border.width: 1
            border.color: "#EEEEEE"

            Column {
                id: summaryColumn
                x: 12
                y: 8
                width: summary.width - 24
                spacing: 2
                Row {
                    width: summaryColumn.width
                    spacing: 0
                    Text {
                        id: dayText
                        objectName: "kelvixComparisonSummaryDate"
                        width: summaryColumn.width - weightText.width - gap.width - activityText.width
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        text: plot.summaryDate
                        color: "#212121"
                        font.pixelSize: 13
                        font.weight: Font.Bold
                    }
                    Text {
                        id: weightText
                        objectName: "kelvixComparisonSummaryWeight"
                        textFormat: Text.PlainText
                        text: plot.summaryWeight
                        color: chart.weightColor
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    Item {
                        id: gap
                        width: plot.summaryWeight.length > 0 && plot.summaryActivity.length > 0 ? 8 : 0
                        height: 1
                    }
                    Text {
                        id: activityText
                        objectName: "kelvixComparisonSummaryActivity"
                        width: Math.min(implicitWidth, summaryColumn.width / 2)
                        horizontalAlignment: Text.AlignRight
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        text: plot.summaryActivity
                        color: chart.activityColor
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
                Text {
                    objectName: "kelvixComparisonSummaryAge"
                    visible: text.length > 0
                    width: summaryColumn.width
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    text: plot.summaryAge
                    color: "#757575"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "kelvixComparisonSummaryWeather"
                    visible: text.length > 0
                    width: summaryColumn.width
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: plot.summaryWeather
                    color: "#757575"
                    font.pixelSize: 12
                }
            }
        }
    }
}
