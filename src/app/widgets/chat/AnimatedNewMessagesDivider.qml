import QtQuick
import Quillo

// The divider that fades and folds away (and unfolds and fades in).
Item {
    id: root
    property bool shown: true
    property string text

    implicitHeight: shown ? divider.implicitHeight : 0
    height: implicitHeight
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }

    NewMessagesDivider {
        id: divider
        objectName: "newMessagesDivider"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        text: root.text
        opacity: root.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutQuad } }
    }
}
