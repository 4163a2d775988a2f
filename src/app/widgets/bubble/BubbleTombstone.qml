import QtQuick
import Quillo

// A deleted message: "Message deleted" in a thin outline on its side, with
// no meta row, chips or menu.
Item {
    id: stone

    property var message
    readonly property var b: message.bubble

    implicitHeight: b.margin.top + box.height + b.margin.bottom

    RoundedMediaPicture {
        id: box

        objectName: "tombstone"
        x: stone.b.isMine ? stone.width - stone.b.margin.right - width : stone.b.margin.left
        y: stone.b.margin.top
        width: deletedText.implicitWidth + 20
        height: deletedText.implicitHeight + 12
        outline: Qt.rgba(Theme.onSurfaceVariant.r, Theme.onSurfaceVariant.g, Theme.onSurfaceVariant.b, 0.45)
        topLeftRadius: stone.b.radii.topLeft
        topRightRadius: stone.b.radii.topRight
        bottomRightRadius: stone.b.radii.bottomRight
        bottomLeftRadius: stone.b.radii.bottomLeft

        Text {
            textFormat: Text.PlainText
            id: deletedText

            anchors.centerIn: parent
            text: stone.message.chat.texts.deleted
            color: Theme.onSurfaceVariant
            opacity: 0.45
            font.pixelSize: 12
            font.italic: true
            lineHeight: 1.2
        }
    }
}
