pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The next hour: up to four quarter-hour chips side by side. No room at all
// without slots.
Item {
    id: root
    property var slots: []
    property string title
    property real entrance: 0
    readonly property real progress: Math.max(0, Math.min(1, (root.entrance - 0.15) / 0.85))

    objectName: "weatherNextHour"
    visible: root.slots.length > 0
    implicitHeight: visible ? column.implicitHeight + 20 : 0
    opacity: root.entrance
    transform: Translate { y: Math.pow(1 - root.progress, 3) * 0.2 * root.height }

    Column {
        id: column
        y: 20
        width: root.width
        spacing: 10
        WeatherSectionTitle { text: root.title }
        Row {
            id: chips
            width: parent.width
            spacing: 8
            Repeater {
                model: root.slots
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    objectName: "weatherQuarterChip"
                    width: (chips.width - (root.slots.length - 1) * chips.spacing) / root.slots.length
                    height: 96
                    radius: 16
                    color: Qt.rgba(1, 1, 1, 0.12)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.18)
                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 12
                        spacing: 6
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            text: chip.modelData.time
                            color: Qt.rgba(1, 1, 1, 0.8)
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                        }
                        AppIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: chip.modelData.icon
                            size: 24
                            color: chip.modelData.iconColor
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: chip.modelData.temperature
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: 17
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
