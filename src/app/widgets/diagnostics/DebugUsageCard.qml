pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// Today's weather-provider calls: the total against the limit in its level
// colour, a bar, and the calls per source.
Rectangle {
    id: root
    // {total, limit, caption, percent, ratio, color, sources: [{label, figures, ratio, color}]}
    property var usage: ({})
    property string title
    property string sourcesCaption
    readonly property color level: root.usage.color || "#5CCBB4"

    objectName: "debugUsageCard"
    implicitHeight: column.implicitHeight + 32
    color: "white"
    radius: 20
    border.width: 1
    border.color: "#EDEAF6"

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12
        Row {
            spacing: 12
            width: column.width
            SettingsPastelIcon { id: sun; iconName: "wb_sunny"; key: "OwmUsage" }
            Column {
                width: column.width - sun.width - 12
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: root.title
                    elide: Text.ElideRight
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "debugUsageCaption"
                    width: parent.width
                    text: root.usage.caption || ""
                    wrapMode: Text.Wrap
                    color: Theme.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
        }
        Item {
            width: column.width
            height: total.implicitHeight
            Row {
                spacing: 6
                Text {
                    id: total
                    textFormat: Text.PlainText
                    objectName: "debugUsageTotal"
                    text: root.usage.total || ""
                    color: root.level
                    font.family: Theme.fontFamily
                    font.pixelSize: 32
                    font.weight: Font.Bold
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.baseline: total.baseline
                    text: "/ " + (root.usage.limit || "")
                    color: Theme.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                }
            }
            Rectangle {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: percent.implicitWidth + 20
                height: 26
                radius: 13
                color: Qt.rgba(root.level.r, root.level.g, root.level.b, 0.12)
                Text {
                    id: percent
                    textFormat: Text.PlainText
                    objectName: "debugUsagePercent"
                    anchors.centerIn: parent
                    text: root.usage.percent || ""
                    color: root.level
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.Bold
                }
            }
        }
        Rectangle {
            width: column.width
            height: 8
            radius: 4
            color: Theme.surfaceContainerHighest
            Rectangle {
                objectName: "debugUsageBar"
                width: parent.width * (root.usage.ratio || 0)
                height: parent.height
                radius: 4
                color: root.level
            }
        }
        SettingsDivider { width: column.width; visible: sources.count > 0 }
        Text {
            textFormat: Text.PlainText
            visible: sources.count > 0
            text: root.sourcesCaption
            color: Theme.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: Font.Bold
            font.letterSpacing: 0.6
        }
        Repeater {
            id: sources
            model: root.usage.sources || []
            delegate: Item {
                id: source
                required property var modelData
                width: column.width
                height: 20
                Rectangle {
                    id: dot
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: 3.5
                    color: source.modelData.color
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "debugUsageSource"
                    anchors { left: dot.right; leftMargin: 8; right: bar.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    text: source.modelData.label
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                Rectangle {
                    id: bar
                    anchors { right: figures.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    width: 72
                    height: 4
                    radius: 2
                    color: Theme.surfaceContainerHighest
                    Rectangle {
                        width: parent.width * source.modelData.ratio
                        height: parent.height
                        radius: 2
                        color: source.modelData.color
                        opacity: 0.65
                    }
                }
                Text {
                    id: figures
                    textFormat: Text.PlainText
                    objectName: "debugUsageFigures"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    width: 52
                    horizontalAlignment: Text.AlignRight
                    text: source.modelData.figures
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.weight: Font.Bold
                }
            }
        }
    }
}
