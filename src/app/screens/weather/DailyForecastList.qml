pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The coming days in one frosted panel: the day, its icon, the rain chance,
// and the low and high with a bar between them. No room at all without days.
Item {
    id: root
    property var days: []
    property string title
    property real entrance: 0
    readonly property real progress: Math.max(0, Math.min(1, (root.entrance - 0.2) / 0.8))

    objectName: "weatherForecast"
    visible: root.days.length > 0
    implicitHeight: visible ? column.implicitHeight : 0
    opacity: root.entrance
    transform: Translate { y: Math.pow(1 - root.progress, 3) * 0.2 * root.height }

    Column {
        id: column
        width: root.width
        spacing: 10
        WeatherSectionTitle { text: root.title }
        Rectangle {
            width: parent.width
            height: rows.implicitHeight + 12
            radius: 20
            color: Qt.rgba(1, 1, 1, 0.1)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.18)
            Column {
                id: rows
                x: 16
                y: 6
                width: parent.width - 32
                Repeater {
                    model: root.days
                    delegate: Item {
                        id: day
                        required property var modelData
                        objectName: "weatherDay"
                        width: rows.width
                        height: 48
                        Text {
                            textFormat: Text.PlainText
                            objectName: "weatherDayLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 48
                            elide: Text.ElideRight
                            text: day.modelData.day
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            font.weight: day.modelData.today ? Font.Bold : Font.Medium
                        }
                        AppIcon {
                            id: dayIcon
                            x: 56
                            anchors.verticalCenter: parent.verticalCenter
                            name: day.modelData.icon
                            size: 24
                            color: day.modelData.iconColor
                        }
                        Row {
                            anchors { left: dayIcon.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            visible: day.modelData.precipitation.length > 0
                            AppIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "drop"
                                size: 12
                                color: "#81D4FA"
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: day.modelData.precipitation
                                color: "#81D4FA"
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "weatherDayLow"
                            anchors { right: barSlot.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            text: day.modelData.low
                            color: Qt.rgba(1, 1, 1, 0.6)
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                        }
                        Item {
                            id: barSlot
                            anchors { right: high.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            width: 60
                            height: 4
                            Rectangle {
                                anchors.fill: parent
                                radius: 2
                                color: Qt.rgba(1, 1, 1, 0.12)
                            }
                            Rectangle {
                                objectName: "weatherDayBar"
                                anchors.centerIn: parent
                                width: day.modelData.bar
                                height: 4
                                radius: 2
                                gradient: Gradient {
                                    orientation: Gradient.Horizontal
                                    GradientStop { position: 0; color: Qt.rgba(0x40 / 255, 0xC4 / 255, 1, 0.5) }
                                    GradientStop { position: 1; color: Qt.rgba(1, 0xAB / 255, 0x40 / 255, 0.7) }
                                }
                            }
                        }
                        Text {
                            id: high
                            textFormat: Text.PlainText
                            objectName: "weatherDayHigh"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            width: 44
                            horizontalAlignment: Text.AlignRight
                            text: day.modelData.high
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
