import QtQuick
import Quillo

// The animated dots in an incoming-side bubble; it sits 1 px under the
// newest message when it continues that sender's group, else 6 px.
Item {
    id: root
    property bool continuesGroup: false

    implicitHeight: (continuesGroup ? 1 : 6) + bubble.height + 4

    Rectangle {
        id: bubble
        objectName: "typingBubble"
        x: 12
        y: root.continuesGroup ? 1 : 6
        width: dots.implicitWidth + 20
        height: dots.implicitHeight + 16
        radius: 18
        color: "#FFF0F1F4"

        TypingIndicatorLottie {
            id: dots
            anchors.centerIn: parent
        }
    }
}
