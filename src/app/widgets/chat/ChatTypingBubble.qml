import QtQuick
import Quillo

// The typing row at the newest end. With animations on it fades in over
// 260 ms inside a box of its full height, so the row does not grow; without
// them it is shown at once.
Item {
    id: root
    property bool animate: true
    property bool continuesGroup: false
    property real enter: animate ? 0 : 1

    implicitHeight: animate ? (continuesGroup ? 39 : 44) : indicator.implicitHeight

    TypingIndicatorBubble {
        id: indicator
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        continuesGroup: root.continuesGroup
        opacity: root.enter
    }

    NumberAnimation on enter {
        running: root.animate
        from: 0
        to: 1
        duration: 260
        easing.type: Easing.OutQuad
    }
}
