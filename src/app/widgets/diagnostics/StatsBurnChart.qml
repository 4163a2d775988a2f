pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The persona's tokens per day: a bar per day standing on the bottom, grown
// from 4 px to its height when the chart is built, with the day under it.
Rectangle {
    id: root
    property string title
    // [{label, height}]
    property var bars: []

    implicitHeight: 16 + titleText.height + 16 + 110 + 6 + 14 + 16
    color: "white"
    radius: 20
    border.width: 1
    border.color: "#EDEAF6"

    Text {
        id: titleText
        textFormat: Text.PlainText
        objectName: "statsBurnTitle"
        x: 16
        y: 16
        width: parent.width - 32
        text: root.title
        elide: Text.ElideRight
        color: Theme.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    Row {
        id: barRow
        x: 16
        y: titleText.y + titleText.height + 16
        width: parent.width - 32
        height: 110 + 6 + 14
        Repeater {
            model: root.bars
            delegate: Item {
                id: day
                required property var modelData
                width: barRow.width / Math.max(1, root.bars.length)
                height: barRow.height
                Rectangle {
                    id: bar
                    objectName: "statsBurnBar"
                    readonly property real target: day.modelData.height
                    x: 4
                    width: parent.width - 8
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 6 + 14
                    radius: 6
                    gradient: Gradient {
                        GradientStop { position: 0; color: "#F38FB6" }
                        GradientStop { position: 1; color: "#7C6FF0" }
                    }
                    NumberAnimation on height {
                        from: 4
                        to: bar.target
                        duration: 600
                        easing.type: Easing.OutCubic
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "statsBurnLabel"
                    anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
                    text: day.modelData.label
                    color: Theme.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 9
                }
            }
        }
    }
}
