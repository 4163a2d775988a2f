pragma ComponentBehavior: Bound

import QtQuick

// Fades a home card's content in once, when this instance first shows.
// New content later does not fade again; a new instance does.
Item {
    id: root

    default property alias content: holder.data
    readonly property bool fading: fade.running

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        objectName: "fadeInHolder"
        anchors.fill: parent
        NumberAnimation on opacity {
            id: fade
            from: 0
            to: 1
            duration: 280
            easing.type: Easing.OutCubic
        }
    }
}
