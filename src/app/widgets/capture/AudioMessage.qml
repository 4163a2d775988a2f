pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// A voice message: play glyph, a flat wave and its duration; the transcript
// under it when there is one.
Column {
    id: root

    property string messageId
    property bool isMine
    property bool metaOverlaid: false
    property real durationMs: 0
    property string transcript
    property color textColour: "black"
    property string conversationId

    readonly property int seconds: Math.round(durationMs / 1000)

    spacing: 4

    Row {
        spacing: 8

        AppIcon {
            name: "play_arrow"
            size: 28
            color: root.textColour
        }

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Repeater {
                model: 22

                Rectangle {
                    required property int index
                    width: 3
                    height: 6 + (index * 7) % 14
                    radius: 1.5
                    anchors.verticalCenter: parent.verticalCenter
                    color: root.textColour
                    opacity: 0.6
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: root.metaOverlaid ? 40 : implicitWidth
            text: Math.floor(root.seconds / 60) + ":" + String(root.seconds % 60).padStart(2, "0")
            color: root.textColour
            font.pixelSize: 12
        }
    }

    Text {
        textFormat: Text.PlainText
        visible: root.transcript.length > 0
        width: 220
        wrapMode: Text.Wrap
        text: root.transcript
        color: root.textColour
        font.pixelSize: 13
        font.italic: true
    }
}
