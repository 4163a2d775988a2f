import QtQuick
import Quillo

// A framed picture with its caption 4 below.
Column {
    id: root

    property var message

    spacing: 4

    ImageCell {
        message: root.message
    }

    BubbleText {
        visible: root.message.bubble.displayText.length > 0
        objectName: "captionText"
        maxWidth: root.message.bubble.textMaxWidth
        color: root.message.bubble.textColour
        linkColor: root.message.bubble.linkColour
        textMode: root.message.bubble.textMode
        text: root.message.bubble.displayText
    }
}
