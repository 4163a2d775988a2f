import QtQuick
import Quillo

// The open voice sheet: what it is for, Dismiss, the record button with its
// pulsing halo and the time at 0:00.
Column {
    id: root

    required property VoiceRecordSheetModel model
    required property var texts
    property real pulse: 0
    property real availableWidth: 0

    spacing: 14

    Rectangle {
        objectName: "voiceStatusChip"
        anchors.horizontalCenter: parent.horizontalCenter
        width: chipRow.implicitWidth + 20
        height: 26
        radius: 13
        color: Qt.rgba(0.42, 0.36, 0.94, 0.1)
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 5
            AppIcon { name: "mic"; size: 14; color: "#FF6B5BF0"; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                text: root.texts.recordingVoice
                color: "#FF3A2E6B"
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: controls.implicitWidth * controls.scale
        height: controls.implicitHeight * controls.scale
        Row {
            id: controls
            anchors.centerIn: parent
            spacing: 28
            scale: root.availableWidth > 0 ? Math.min(1, root.availableWidth / implicitWidth) : 1
            VoiceSheetButton {
                objectName: "voiceDismiss"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                label: root.texts.dismiss
                onClicked: root.model.dismiss()
            }
            // The record button: a 60 px disc in a 78 px tap area, a halo
            // behind it growing from 58 to 78 px as it fades.
            Item {
                objectName: "voiceRecord"
                width: 78
                height: 78
                Accessible.role: Accessible.Button
                Accessible.name: root.texts.record
                Rectangle {
                    readonly property real t: 1 - Math.pow(1 - root.pulse, 3)
                    anchors.centerIn: parent
                    width: 58 + 20 * t
                    height: width
                    radius: width / 2
                    color: "#FF7C6FF0"
                    opacity: 0.35 * (1 - t)
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 60
                    height: 60
                    radius: 30
                    gradient: Gradient {
                        GradientStop { position: 0; color: "#FF9B7BFF" }
                        GradientStop { position: 1; color: "#FF6B5BF0" }
                    }
                    AppIcon { anchors.centerIn: parent; name: "mic"; size: 28; color: "white" }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.model.startRecording()
                }
            }
            VoiceTimePill {
                anchors.verticalCenter: parent.verticalCenter
                text: root.texts.zero
            }
        }
    }
}
