import QtQuick
import Quillo

// The panel that rises between the messages and the composer to record a
// voice message: its height follows the pull controller; while the user
// pulls it shows the hint, then the open, recording or review view.
Item {
    id: root

    required property VoiceRecordSheetModel model
    readonly property VoiceRecordPullController controller: model.controller
    readonly property int phase: controller.phase
    readonly property bool dragging: phase === VoiceRecordPullController.Dragging
    readonly property bool hintBand: dragging && controller.pull > 92 && controller.pull <= 138
    readonly property var texts: model.texts
    property real pulse

    objectName: "voiceRecordSheet"
    height: controller.sheetHeight
    visible: controller.sheetHeight > 0
    clip: true
    // Opening glides to its height; a pull is followed as it goes, and a
    // close is at once. Decided by the height being set and the controller
    // itself: the bindings above may not have heard of the change yet when
    // the height does, and a close would then glide, the list under the
    // sheet growing with it.
    Behavior on height {
        id: heightBehavior
        enabled: heightBehavior.targetValue > 0 && root.controller.phase !== VoiceRecordPullController.Dragging
        NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
    }

    SequentialAnimation on pulse {
        running: root.phase === VoiceRecordPullController.Open || root.phase === VoiceRecordPullController.Recording
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 1400 }
        NumberAnimation { from: 1; to: 0; duration: 1400 }
    }

    // The panel look, except in the hint band where only the hint floats.
    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: -30
        visible: !root.hintBand
        radius: 26
        border.width: 1
        border.color: Qt.rgba(0.42, 0.36, 0.94, 0.14)
        gradient: Gradient {
            GradientStop { position: 0; color: "#FFF1ECFF" }
            GradientStop { position: 0.6; color: "#FFFFFFFF" }
        }
    }

    Row {
        objectName: "voicePullHint"
        visible: root.dragging && root.controller.hintOpacity > 0
        anchors.centerIn: parent
        spacing: 6
        opacity: root.controller.hintOpacity
        Behavior on opacity { NumberAnimation { duration: 120 } }
        AppIcon { name: "mic"; size: 16; color: "#FF6B5BF0"; anchors.verticalCenter: parent.verticalCenter }
        AppIcon { name: "arrow_upward"; size: 14; color: "#FF6B5BF0"; anchors.verticalCenter: parent.verticalCenter }
        Text {
            textFormat: Text.PlainText
            text: root.texts.keepPulling
            color: "#FF3A2E6B"
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }

    Rectangle {
        id: handle
        visible: !root.dragging
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 8 }
        width: 42
        height: 4
        radius: 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#FF9B7BFF" }
            GradientStop { position: 0.5; color: "#FF7C6FF0" }
            GradientStop { position: 1; color: "#FFF38FB6" }
        }
    }

    Item {
        id: body
        visible: !root.dragging
        anchors { left: parent.left; right: parent.right; top: handle.bottom; bottom: parent.bottom; margins: 16; topMargin: 8 }

        VoiceSheetOpenView {
            anchors.centerIn: parent
            visible: root.phase === VoiceRecordPullController.Open
            availableWidth: body.width
            model: root.model
            texts: root.texts
            pulse: root.pulse
        }
        VoiceSheetRecordingView {
            anchors.fill: parent
            visible: root.phase === VoiceRecordPullController.Recording
            model: root.model
            texts: root.texts
            pulse: root.pulse
        }
        VoiceSheetReviewView {
            anchors.fill: parent
            visible: root.phase === VoiceRecordPullController.Review
            model: root.model
            texts: root.texts
        }
    }
}
