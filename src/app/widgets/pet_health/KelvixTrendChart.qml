pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// Dated readings of one kind (weigh-ins, daily distances, heart or breathing
// rates) as an area or a bar chart with optional stat lines above, a mode
// switch and a button under it that opens the caller's data screen or, when
// the caller has none, unfolds a list of the readings. Shows nothing without
// readings. The mode and the list stay as they are when new readings arrive.
Column {
    id: chart
    objectName: "kelvixTrendChart"

    // Readings as objects with "date", "value", "valueLabel", "dayLabel" and
    // optionally "weatherLabel", in any order.
    property var points: []
    property string axisTitle
    // Lines above the plot: objects with "label", "value" and "color".
    property var statLines: []
    property string dataButtonLabel
    property string areaLabel
    property string barLabel
    property string lowLabel
    property color accent: "#6FB1F0"
    // With a data screen the button opens it (showData); without one it
    // unfolds the reading list.
    property bool opensData: false
    property var safeZoneMin: undefined
    property var safeZoneMax: undefined
    property var baselineLower: undefined
    property var baselineUpper: undefined
    property int axisUnit: KelvixTrendPlot.Automatic

    property bool isArea: true
    property bool expanded: false

    signal showData()

    readonly property bool hasReadings: plot.count > 0
    readonly property alias touchedIndex: plot.touchedIndex

    visible: hasReadings
    height: hasReadings ? implicitHeight : 0
    spacing: 10

    Flow {
        width: chart.width
        spacing: 12
        visible: chart.statLines.length > 0
        Repeater {
            model: chart.statLines
            Row {
                id: statLine
                required property var modelData
                readonly property string label: modelData.label
                readonly property string value: modelData.value
                readonly property color valueColor: modelData.color
                Text {
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: "#374151"
                    text: statLine.label
                }
                Text {
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: statLine.valueColor
                    text: statLine.value
                }
            }
        }
    }

    Item {
        width: chart.width
        height: 220
        z: 1

        KelvixTrendPlot {
            id: plot
            objectName: "kelvixTrendPlot"
            anchors.fill: parent
            points: chart.points
            axisTitle: chart.axisTitle
            accent: chart.accent
            area: chart.isArea
            axisUnit: chart.axisUnit
            safeZoneMin: chart.safeZoneMin
            safeZoneMax: chart.safeZoneMax
            baselineLower: chart.baselineLower
            baselineUpper: chart.baselineUpper
            lowLabel: chart.lowLabel
        }

        Rectangle {
            id: bubble
            objectName: "kelvixTrendTooltip"
            visible: plot.touchedIndex >= 0 && tip.text.length > 0
            width: Math.min(120, tip.implicitWidth + 16)
            height: tip.implicitHeight + 10
            radius: 8
            color: "#1E293B"
            x: plot.touchedSpot.x - width / 2
            y: plot.touchedSpot.y - 16 - height
            Text {
                id: tip
                textFormat: Text.PlainText
                objectName: "kelvixTrendTooltipText"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, 104)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "white"
                font.pixelSize: 11
                font.weight: Font.DemiBold
                text: plot.tooltipText
            }
        }
    }

    Row {
        id: toggle
        width: chart.width
        spacing: 8
        KelvixChartModeChip {
            objectName: "kelvixTrendAreaChip"
            width: (toggle.width - toggle.spacing) / 2
            label: chart.areaLabel
            selected: chart.isArea
            accent: chart.accent
            onTapped: chart.setArea(true)
        }
        KelvixChartModeChip {
            objectName: "kelvixTrendBarChip"
            width: (toggle.width - toggle.spacing) / 2
            label: chart.barLabel
            selected: !chart.isArea
            accent: chart.accent
            onTapped: chart.setArea(false)
        }
    }

    Rectangle {
        id: dataButton
        objectName: "kelvixTrendDataButton"
        width: chart.width
        height: 40
        radius: 10
        color: dataArea.containsMouse ? Qt.rgba(chart.accent.r, chart.accent.g, chart.accent.b, 0.06)
                                      : "transparent"
        border.width: 1
        border.color: Qt.rgba(chart.accent.r, chart.accent.g, chart.accent.b, 0.35)
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: chart.dataButtonLabel
        Keys.onReturnPressed: chart.pressDataButton()
        Keys.onSpacePressed: chart.pressDataButton()

        Row {
            anchors.centerIn: parent
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: chart.dataButtonLabel
                color: chart.accent
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                size: 18
                color: chart.accent
                name: chart.opensData ? "open_in_new" : (chart.expanded ? "expand_less" : "expand_more")
            }
        }
        MouseArea {
            id: dataArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: chart.pressDataButton()
        }
    }

    Column {
        objectName: "kelvixTrendReadingList"
        width: chart.width
        visible: !chart.opensData && chart.expanded
        Repeater {
            model: chart.expanded && !chart.opensData ? plot.readingsNewestFirst : []
            Item {
                id: readingRow
                required property var modelData
                readonly property string valueLabel: modelData.valueLabel
                readonly property string dayLabel: modelData.dayLabel
                width: chart.width
                height: 36
                Text {
                    textFormat: Text.PlainText
                    anchors.left: parent.left
                    anchors.right: day.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: readingRow.valueLabel
                    color: "#1F2937"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Text {
                    id: day
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: readingRow.dayLabel
                    color: "#757575"
                    font.pixelSize: 13
                }
            }
        }
    }

    function setArea(area: bool) {
        if (chart.isArea === area)
            return
        chart.isArea = area
        plot.clearTouch()
    }

    function pressDataButton() {
        if (chart.opensData)
            chart.showData()
        else
            chart.expanded = !chart.expanded
    }
}
