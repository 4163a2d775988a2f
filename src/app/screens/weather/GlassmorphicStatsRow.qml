pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// Humidity, wind and pressure as three frosted tiles spread across the width.
Item {
    id: root
    property var stats: []

    objectName: "weatherStats"
    implicitHeight: 104

    Row {
        id: row
        x: 32
        width: root.width - 64
        spacing: 12
        Repeater {
            model: root.stats
            delegate: Rectangle {
                id: tile
                required property var modelData
                objectName: "weatherStat"
                width: (row.width - 2 * row.spacing) / 3
                height: 104
                radius: 16
                color: Qt.rgba(1, 1, 1, 0.14)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.22)
                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    AppIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: tile.modelData.icon
                        size: 22
                        color: "white"
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "weatherStatValue"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tile.modelData.value
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 18
                        font.weight: Font.DemiBold
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tile.modelData.label
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.letterSpacing: 0.5
                    }
                }
            }
        }
    }
}
