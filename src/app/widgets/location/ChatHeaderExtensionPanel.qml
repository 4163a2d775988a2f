import QtQuick
import Quillo

// A frosted strip that continues the chat header downwards: full width,
// square corners, a hairline on top, the header tint and a soft shadow.
// It slides down from one panel height above its place and fades in while
// `shown`, and back while hidden; hidden it takes no pointer input. Placed
// under the header, which covers it while it slides.
Item {
    id: root
    property bool shown: false
    property real padding: 0
    default property alias content: shell.content

    enabled: root.shown

    FrostedPanelShell {
        id: shell
        objectName: "chatHeaderExtensionShell"
        width: root.width
        height: root.height
        flat: true
        blur: 14
        tint: shell.headerTint
        borderRadius: 0
        padding: root.padding
        shadowColor: Qt.rgba(0, 0, 0, 0.10)
        shadowOffsetY: 3
        y: root.shown ? 0 : -root.height
        opacity: root.shown ? 1 : 0

        Behavior on y {
            NumberAnimation {
                duration: 280
                easing.type: root.shown ? Easing.OutCubic : Easing.InCubic
            }
        }
        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }

        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 1
            color: "#F1EFF6"
        }
    }
}
