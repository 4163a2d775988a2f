pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// A collar pet's resting vitals on the health detail screen: today's
// averages as chips with their status, a seven-day chart per vital as soon as
// the history holds a day of it, and the disclaimer. Empty (no height) when
// the pet shows no vitals.
Column {
    id: section
    objectName: "kittenVitalsSection"

    required property KittenVitalsSectionModel model

    visible: model.shown
    height: visible ? implicitHeight : 0
    spacing: 0

    Component.onCompleted: section.model.attach(section)

    component VitalChip: Rectangle {
        id: chip
        required property var modelData
        property color accent: "#6FB1F0"
        property real chipWidth: 0
        readonly property var chipData: modelData
        readonly property color statusColor: chipData.color
        readonly property string subtitle: chipData.subtitle

        width: chipWidth
        implicitHeight: chipColumn.implicitHeight + 20
        height: implicitHeight
        radius: 12
        color: Qt.rgba(accent.r, accent.g, accent.b, 0.08)
        border.width: 1
        border.color: Qt.rgba(accent.r, accent.g, accent.b, 0.2)

        Column {
            id: chipColumn
            x: 12
            y: 10
            width: chip.width - 24
            spacing: 2
            Row {
                spacing: 6
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: chip.chipData.icon
                    size: 16
                    color: chip.chipData.iconColor
                }
                Text {
                    objectName: "kittenVitalChipTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: chip.chipData.title
                    color: chip.statusColor
                    font.pixelSize: 18
                    font.weight: Font.ExtraBold
                }
            }
            Text {
                objectName: "kittenVitalChipSubtitle"
                visible: chip.subtitle.length > 0
                x: 22
                width: parent.width - 22
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: chip.subtitle
                color: chip.statusColor
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
    }

    Text {
        width: section.width
        textFormat: Text.PlainText
        text: section.model.todayText
        color: "#757575"
        font.pixelSize: 12
    }
    Item { width: 1; height: 8 }

    Column {
        objectName: "kittenVitalChips"
        width: section.width
        spacing: 8
        Repeater {
            model: section.model.chips
            VitalChip {
                accent: section.model.accent
                chipWidth: section.width
            }
        }
    }

    Item { width: 1; height: 14; visible: heartChart.hasReadings }
    Text {
        visible: heartChart.hasReadings
        width: section.width
        bottomPadding: 8
        textFormat: Text.PlainText
        text: section.model.heartTitle
        color: "#1F2937"
        font.pixelSize: 14
        font.bold: true
    }
    KelvixTrendChart {
        id: heartChart
        objectName: "kittenVitalsHeartChart"
        width: section.width
        points: section.model.heartPoints
        axisTitle: section.model.heartTitle
        dataButtonLabel: section.model.dataButtonText
        areaLabel: section.model.areaText
        barLabel: section.model.barText
        accent: section.model.accent
        safeZoneMin: section.model.heartBandMin
        safeZoneMax: section.model.heartBandMax
    }

    Item { width: 1; height: 14; visible: breathChart.hasReadings }
    Text {
        visible: breathChart.hasReadings
        width: section.width
        bottomPadding: 8
        textFormat: Text.PlainText
        text: section.model.respiratoryTitle
        color: "#1F2937"
        font.pixelSize: 14
        font.bold: true
    }
    KelvixTrendChart {
        id: breathChart
        objectName: "kittenVitalsRespiratoryChart"
        width: section.width
        points: section.model.respiratoryPoints
        axisTitle: section.model.respiratoryTitle
        dataButtonLabel: section.model.dataButtonText
        areaLabel: section.model.areaText
        barLabel: section.model.barText
        accent: section.model.accent
        safeZoneMin: section.model.respiratoryBandMin
        safeZoneMax: section.model.respiratoryBandMax
    }

    Item { width: 1; height: 10 }
    Text {
        objectName: "kittenVitalsDisclaimer"
        width: section.width
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeight: 1.35
        text: section.model.disclaimerText
        color: "#757575"
        font.pixelSize: 11
    }
}
