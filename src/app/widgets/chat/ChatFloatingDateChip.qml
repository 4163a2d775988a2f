import QtQuick
import Quillo

// The day of the topmost message, hanging under the header while the reader
// scrolls back. It slides and fades in and out; taps pass through it.
Item {
    id: root
    property string label
    property bool visibleWanted: false
    readonly property bool shown: visibleWanted && label.length > 0

    implicitHeight: chip.implicitHeight
    enabled: false

    ChatDateChip {
        id: chip
        objectName: "floatingDateChip"
        anchors.horizontalCenter: parent.horizontalCenter
        label: root.label
        y: root.shown ? 0 : -0.15 * height
        opacity: root.shown ? 1 : 0
        visible: opacity > 0
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
    }
}
