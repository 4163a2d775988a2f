import QtQuick
import Quillo

// A recording under way: the live waveform, the pulsing dot with the time
// and Stop. There is no way to dismiss while recording.
Item {
    id: root

    required property VoiceRecordSheetModel model
    required property var texts
    property real pulse: 0

    VoiceLiveWave {
        objectName: "voiceLiveWave"
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 14 }
        height: 58
        levels: root.model.liveLevels
        count: root.model.levelCount
    }

    Item {
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        width: controls.implicitWidth * controls.scale
        height: controls.implicitHeight * controls.scale
        Row {
            id: controls
            anchors.centerIn: parent
            spacing: 24
            scale: root.width > 0 ? Math.min(1, root.width / implicitWidth) : 1
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 5
                    color: Qt.tint("#FFFF8A8A", Qt.rgba(0.78, 0.1, 0.1, root.pulse))
                }
                Text {
                    objectName: "voiceElapsed"
                    textFormat: Text.PlainText
                    text: root.model.elapsedText
                    color: "#FF1C1C1E"
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
            }
            VoiceSheetButton {
                objectName: "voiceStop"
                kind: VoiceSheetButton.Stop
                label: root.texts.stop
                onClicked: root.model.stopRecording()
            }
        }
    }
}
