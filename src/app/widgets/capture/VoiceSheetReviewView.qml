import QtQuick
import Quillo

// A finished recording: the trim strip over its bars, then Dismiss, Replay,
// the kept length and Send. While sending only the loader moves.
Item {
    id: root

    required property VoiceRecordSheetModel model
    required property var texts
    readonly property bool sending: model.sending

    MediaTrimStrip {
        objectName: "voiceTrimStrip"
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 14; rightMargin: 14; topMargin: 10 }
        waveform: root.model.reviewBars
        durationMs: root.model.durationMs
        startMs: root.model.trimStartMs
        endMs: root.model.trimEndMs
        playheadMs: root.model.playheadMs
        minDurationMs: root.model.minDurationMs
        enabled: !root.sending
        handleColor: "#F2FFFFFF"
        handleIconColor: "#FF6B5BF0"
        handleRadius: 7
        handleBorderColor: "#33FFFFFF"
        handleBorderWidth: 1
        playheadColor: "white"
        dimColor: "#593A2E6B"
        waveformGradient: ["#FF9B7BFF", "#FF7C6FF0", "#FFF38FB6"]
        roundedBars: true
        onRangeChanged: (start, end) => root.model.trimChanged(start, end)
        onSeek: (ms) => root.model.seekPreview(ms)
    }

    Item {
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        width: controls.implicitWidth * controls.scale
        height: controls.implicitHeight * controls.scale
        Row {
            id: controls
            anchors.centerIn: parent
            spacing: 18
            scale: root.width > 0 ? Math.min(1, root.width / implicitWidth) : 1
            VoiceSheetButton {
                objectName: "voiceDismiss"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                label: root.texts.dismiss
                active: !root.sending
                onClicked: root.model.dismiss()
            }
            VoiceSheetButton {
                objectName: "voiceReplay"
                anchors.verticalCenter: parent.verticalCenter
                iconName: root.model.previewPlaying ? "pause" : "play_arrow"
                label: root.texts.replay
                active: !root.sending
                onClicked: root.model.togglePreview()
            }
            VoiceTimePill {
                anchors.verticalCenter: parent.verticalCenter
                text: root.model.keptText
            }
            VoiceSheetButton {
                objectName: "voiceSend"
                anchors.verticalCenter: parent.verticalCenter
                kind: VoiceSheetButton.Send
                iconName: "arrow_upward"
                label: root.texts.send
                busy: root.sending
                onClicked: root.model.send()
            }
        }
    }
}
