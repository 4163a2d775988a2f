import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The voice sheet's round buttons: the glass one (46 px; dimmed, flat and
// deaf without `active`), the red stop disc and the send pill (52 px, a
// loader while busy). The label is the tooltip.
Item {
    id: root

    enum Kind { Glass, Stop, Send }

    property int kind: VoiceSheetButton.Glass
    property string iconName
    property string label
    property bool active: true
    property bool busy: false
    signal clicked()

    readonly property real diameter: kind === VoiceSheetButton.Glass ? 46 : 52

    implicitWidth: diameter
    implicitHeight: diameter
    opacity: kind === VoiceSheetButton.Send && !active && !busy ? 0.45 : 1
    Accessible.role: Accessible.Button
    Accessible.name: label

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.kind === VoiceSheetButton.Stop ? "#FFE5484D"
             : root.kind === VoiceSheetButton.Send ? "#FF6B5BF0"
             : root.active ? Qt.rgba(1, 1, 1, 0.72) : Qt.rgba(1, 1, 1, 0.35)
        border.width: root.kind === VoiceSheetButton.Glass ? 1 : 0
        border.color: Qt.rgba(0.42, 0.36, 0.94, root.active ? 0.22 : 0.08)
    }
    Rectangle {
        visible: root.kind === VoiceSheetButton.Stop
        anchors.centerIn: parent
        width: 18
        height: 18
        radius: 4
        color: "white"
    }
    AppIcon {
        visible: root.kind !== VoiceSheetButton.Stop && !root.busy
        anchors.centerIn: parent
        name: root.iconName
        size: 24
        color: root.kind === VoiceSheetButton.Send ? "white" : root.active ? "#FF3A2E6B" : "#FF9E9E9E"
    }
    AppLoader {
        visible: root.busy
        anchors.centerIn: parent
        size: 20
        color: "white"
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: root.active && !root.busy
        hoverEnabled: true
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
    ToolTip.visible: mouse.containsMouse && root.label.length > 0
    ToolTip.text: root.label
    ToolTip.delay: 600
}
