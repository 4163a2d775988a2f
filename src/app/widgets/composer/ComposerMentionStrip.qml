pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// Suggested members while an "@" name is typed; a chip puts the name in.
ListView {
    id: strip
    required property ComposerModel composer

    objectName: "mentionStrip"
    visible: count > 0
    height: visible ? 48 : 0
    orientation: ListView.Horizontal
    spacing: 8
    leftMargin: 12
    rightMargin: 12
    clip: true
    model: strip.composer.mentions
    delegate: Rectangle {
        id: chip
        required property var modelData
        required property int index
        objectName: "mentionChip" + index
        y: 7
        width: chipRow.implicitWidth + 22
        height: 34
        radius: 17
        color: mouse.pressed ? Theme.surfaceContainerHigh : Theme.surfaceContainerLow
        border.width: 1
        border.color: Theme.outlineVariant
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            AppIcon { name: chip.modelData.isBot ? "smart_toy" : "person"; size: 18; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: chip.modelData.name
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }
        MouseArea { id: mouse; anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: strip.composer.applyMention(chip.modelData.id) }
    }
}
