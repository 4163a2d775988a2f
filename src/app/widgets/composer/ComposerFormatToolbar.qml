pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The formatting toolbar: bold, italic, strikethrough and monospace chips.
// A chip applies its marker and leaves the toolbar open.
Rectangle {
    id: bar
    required property ComposerModel model
    readonly property var icons: ["format_bold", "format_italic", "format_strikethrough", "code"]

    implicitHeight: 52
    color: Theme.surfaceContainerLow

    Row {
        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
        spacing: 8
        Repeater {
            model: bar.model.formatLabels
            delegate: Rectangle {
                id: chip
                required property int index
                required property string modelData
                objectName: "formatChip" + index
                width: chipRow.implicitWidth + 24
                height: 36
                radius: 12
                color: mouse.pressed ? Theme.surfaceContainerHigh : "white"
                border.width: 1
                border.color: Theme.outlineVariant
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 6
                    AppIcon { name: bar.icons[chip.index]; size: 20; color: "#ff3a3a3c"; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData
                        color: "#ff3a3a3c"
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
                MouseArea { id: mouse; anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: bar.model.applyFormat(chip.index) }
            }
        }
    }
}
