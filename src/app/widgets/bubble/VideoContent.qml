import QtQuick
import Quillo

// A framed video with its caption under it, as a picture has.
Column {
    id: root

    property var message

    spacing: 4

    VideoCell {
        message: root.message
    }

    BubbleText {
        visible: root.message.bubble.displayText.length > 0
        objectName: "videoCaptionText"
        maxWidth: root.message.bubble.textMaxWidth
        color: root.message.bubble.textColour
        linkColor: root.message.bubble.linkColour
        textMode: root.message.bubble.textMode
        text: root.message.bubble.displayText
    }
}
