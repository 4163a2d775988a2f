import QtQuick

// A strip along the bottom of a map thumbnail, fading from clear to black at
// 55 %: the caption takes the free width, then 8 px and the trailing view,
// both on the bottom line. When the caption would not fit beside the
// trailing view (a small map with a Stop chip and the time), it takes the
// line above it at the full width instead of being cut to nothing.
Item {
    id: root

    default property alias caption: captionHolder.data
    property alias trailing: trailingHolder.data
    // The width the caption asks for: its shown view's implicit width.
    readonly property real captionWidth: captionHolder.visibleChildren.length > 0 ? captionHolder.visibleChildren[0].implicitWidth : 0
    readonly property bool wrapped: trailingHolder.width > 0 && captionWidth + 8 + trailingHolder.width > width - 20

    implicitHeight: 20 + (wrapped ? captionHolder.height + 4 + trailingHolder.height : Math.max(captionHolder.height, trailingHolder.height)) + 8

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.55) }
        }
    }
    Item {
        id: trailingHolder

        anchors { right: parent.right; rightMargin: 10; bottom: parent.bottom; bottomMargin: 8 }
        width: childrenRect.width
        height: childrenRect.height
    }
    Item {
        id: captionHolder

        anchors {
            left: parent.left; leftMargin: 10
            right: root.wrapped ? parent.right : trailingHolder.left
            rightMargin: root.wrapped ? 10 : 8
            bottom: root.wrapped ? trailingHolder.top : parent.bottom
            bottomMargin: root.wrapped ? 4 : 8
        }
        height: childrenRect.height
    }
}
