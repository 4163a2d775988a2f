import QtQuick
import Quillo

// A voice message in its bubble: play and pause, 28 bars that show how far
// playback has got and seek where they are tapped or dragged, and the time;
// the transcript and the latest translation under them when the message has
// them. The player behind it is made on the first play, seek or auto-play.
Column {
    id: root

    required property ChatMessageListModel chat
    property string messageId
    property string mediaUrl
    property bool isMine
    property bool metaOverlaid: false
    property real durationMs: 0
    property string transcript
    property string translation
    property string translatedLabel
    property color textColour: isMine ? "white" : "#FF1C1C1E"

    readonly property string shownTranscript: transcript.trim()
    readonly property string shownTranslation: translation.trim()

    objectName: "audioMessage"
    spacing: 8

    VoiceMessagePlayer {
        id: player
        chat: root.chat
        messageId: root.messageId
        mediaUrl: root.mediaUrl
        knownDurationMs: root.durationMs
    }

    Row {
        width: 232
        height: 40
        spacing: 0

        Rectangle {
            objectName: "voicePlayButton"
            width: 40
            height: 40
            radius: 20
            color: root.isMine ? Qt.rgba(1, 1, 1, 0.18) : Qt.rgba(0.17, 0.42, 0.93, 0.12)
            opacity: player.playable ? 1 : 0.45
            AppIcon {
                anchors.centerIn: parent
                name: player.playing ? "pause" : "play_arrow"
                size: 24
                color: root.isMine ? "white" : "#FF2C6BED"
            }
            MouseArea {
                anchors.fill: parent
                enabled: player.playable
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: player.toggle()
            }
        }
        Item { width: 10; height: 1 }
        VoiceMessageWave {
            id: wave
            objectName: "voiceBars"
            width: 130
            height: 30
            anchors.verticalCenter: parent.verticalCenter
            messageId: root.messageId
            progress: player.progress
            colours: root.isMine ? ["#FFFFFFFF", "#FFCFE0FF"] : ["#FF9B7BFF", "#FF7C6FF0", "#FFF38FB6"]
            unplayedOpacity: root.isMine ? 0.55 : 0.5
            layer.enabled: true
            MouseArea {
                anchors.fill: parent
                preventStealing: true
                onPressed: (mouse) => player.seekToRatio(Math.max(0, Math.min(1, mouse.x / 130)))
                onPositionChanged: (mouse) => { if (pressed) player.seekToRatio(Math.max(0, Math.min(1, mouse.x / 130))); }
            }
        }
        Item { width: 8; height: 1 }
        Item {
            width: 44
            height: 40
            Text {
                objectName: "voiceTime"
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.top: root.metaOverlaid ? parent.top : undefined
                anchors.verticalCenter: root.metaOverlaid ? undefined : parent.verticalCenter
                text: player.timeText
                color: root.isMine ? "white" : "#FF8E8E93"
                font.pixelSize: 12
                font.weight: Font.Medium
            }
        }
    }

    Text {
        objectName: "voiceTranscript"
        visible: root.shownTranscript.length > 0
        width: 232
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        text: root.shownTranscript
        color: root.textColour
        font.pixelSize: 14
        lineHeight: 1.3
    }

    Column {
        visible: root.shownTranslation.length > 0
        width: 232
        spacing: 3
        Rectangle {
            width: parent.width
            height: 1
            color: root.textColour
            opacity: 0.18
        }
        Item { width: 1; height: 5 }
        Row {
            spacing: 4
            opacity: 0.6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "translate"
                size: 13
                color: root.textColour
            }
            Text {
                textFormat: Text.PlainText
                text: root.translatedLabel
                color: root.textColour
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
        Text {
            objectName: "voiceTranslation"
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: root.shownTranslation
            color: root.isMine ? "#FFFFF59D" : "#FFB58B00"
            font.pixelSize: 14
            lineHeight: 1.3
        }
    }
}
