import QtQuick
import Quillo

// A picture message's image at its thumbnail size, in the gallery opener;
// framed cells use 10 on every corner, frameless ones the bubble's corners.
ChatMediaOpenContainer {
    id: root

    property bool frameless: false

    implicitWidth: message.content.thumbWidth
    implicitHeight: message.content.thumbHeight

    ChatBubbleNetworkImage {
        objectName: "imageCellPicture"
        anchors.fill: parent
        kind: "image"
        reference: root.message.content.mediaReference
        fallbackReference: root.message.content.mediaUrl
        outline: "#D8D8DC"
        topLeftRadius: root.frameless ? root.message.bubble.radii.topLeft : 10
        topRightRadius: root.frameless ? root.message.bubble.radii.topRight : 10
        bottomRightRadius: root.frameless ? root.message.bubble.radii.bottomRight : 10
        bottomLeftRadius: root.frameless ? root.message.bubble.radii.bottomLeft : 10
    }
}
