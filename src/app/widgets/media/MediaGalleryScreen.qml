import QtQuick
import Quillo

// The conversation's pictures, full screen, opened at one of them.
Rectangle {
    id: root

    property var items: []
    property int startIndex: 0
    property string conversationId

    signal closed

    color: "black"
    focus: true
    Keys.onEscapePressed: root.closed()

    RoundedMediaPicture {
        objectName: "galleryPicture"
        anchors.fill: parent
        anchors.margins: 24
        contain: true
        decodeWidth: Math.ceil(width * Screen.devicePixelRatio)
        source: root.items.length > 0 ? MediaImages.url(root.items[root.startIndex].reference, MediaImages.generation) : ""
    }

    Text {
        textFormat: Text.PlainText
        objectName: "galleryPosition"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        color: "white"
        text: (root.startIndex + 1) + " / " + root.items.length
    }

    TapHandler {
        onTapped: root.closed()
    }
}
