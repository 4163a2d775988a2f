pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// The reaction chips under a message, in the fixed emoji order; a tap on a
// chip reacts with that emoji.
Row {
    id: root

    property var message

    spacing: 3
    visible: root.message.reactionChips.length > 0

    Repeater {
        model: root.message.reactionChips

        Rectangle {
            id: chip

            required property var modelData
            required property int index

            objectName: "reactionChip_" + index
            implicitWidth: chipRow.implicitWidth + 12
            implicitHeight: 22
            radius: height / 2
            color: "#C7C7CC"
            border.color: "white"
            border.width: 0.65

            Rectangle {
                z: -1
                anchors.fill: parent
                anchors.topMargin: 1
                anchors.bottomMargin: -1
                radius: parent.radius
                color: Qt.rgba(0, 0, 0, 0.1)
            }

            Row {
                id: chipRow

                anchors.centerIn: parent
                spacing: 3

                Text {
                    textFormat: Text.PlainText
                    width: 16
                    height: 16
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: chip.modelData.emoji
                    font.family: Theme.emojiFontFamily
                    font.pixelSize: 15
                    fontSizeMode: Text.Fit
                }

                Text {
                    textFormat: Text.PlainText
                    objectName: "reactionCount"
                    visible: chip.modelData.count > 1
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.modelData.count
                    color: "#3C3C43"
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    lineHeight: 1.0
                }
            }

            TapHandler {
                onTapped: root.message.chat.react(root.message.messageId, chip.modelData.emoji)
            }
        }
    }
}
