import QtQuick
import Quillo

// The frosted panel at the bottom of a media editor: what lies behind it
// (`behind`, a sibling below it) shows blurred under black at 55 %, with a
// faint white line along its top. It adds no padding of its own; its height
// follows its content's implicit height.
FrostedSurface {
    id: panel
    property Item behind: null
    default property alias panelContent: holder.data

    implicitHeight: holder.childrenRect.height
    backdrop: panel.behind
    blur: 24
    tint: Qt.rgba(0, 0, 0, 0.55)

    Item {
        id: holder
        anchors.fill: parent
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: Qt.rgba(1, 1, 1, 0.08)
    }
}
