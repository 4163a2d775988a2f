import QtQuick

// A strip along the bottom of a map thumbnail, fading from clear to black at
// 55 %: the caption takes the free width, then 8 px and the trailing view,
// both on the bottom line.
Item {
    id: root

    default property alias caption: captionHolder.data
    property alias trailing: trailingHolder.data

    implicitHeight: 20 + Math.max(captionHolder.childrenRect.height, trailingHolder.childrenRect.height) + 8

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
            right: trailingHolder.left; rightMargin: 8
            bottom: parent.bottom; bottomMargin: 8
        }
        height: childrenRect.height
    }
}
