import QtQuick
import Quillo

// The quoted message at the top of a reply: sender, a two-line preview and a
// small picture. A tap asks to scroll there, a long press for its preview.
RoundedMediaPicture {
    id: root

    property var reply
    property real maxWidth: 300

    signal tapped(string messageId)
    signal longPressed(string messageId)

    objectName: "replyQuote"
    implicitWidth: Math.min(maxWidth, row.implicitWidth + 20)
    implicitHeight: row.implicitHeight + 12
    background: reply.fill
    topLeftRadius: 10
    topRightRadius: 10
    bottomRightRadius: 10
    bottomLeftRadius: 10

    Rectangle {
        width: 3
        height: parent.height - 8
        y: 4
        x: 1
        radius: 1.5
        color: root.reply.bar
    }

    Row {
        id: row

        x: 10
        y: 6
        spacing: 8

        Column {
            id: lines

            readonly property real limit: root.maxWidth - 20 - (root.reply.thumbRight ? 32 : 0)

            width: Math.min(implicitWidth, limit)

            Text {
                textFormat: Text.PlainText
                objectName: "replyName"
                // Its own width, so that a short preview does not cut the name.
                width: Math.min(implicitWidth, lines.limit)
                text: root.reply.name
                color: root.reply.nameColour
                font.pixelSize: 13
                font.weight: Font.DemiBold
                lineHeight: 1.2
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            ReplyMediaThumb {
                visible: root.reply.stickerPreview
                thumbUrl: root.reply.stickerPreview ? root.reply.thumb : ""
                type: "sticker"
                size: 20
            }

            InlineEmojiPreviewText {
                objectName: "replyPreviewText"
                visible: !root.reply.stickerPreview
                maxWidth: lines.limit
                maxLines: 2
                font.pixelSize: 13
                color: root.reply.previewColour
                text: root.reply.preview
            }
        }

        ReplyMediaThumb {
            objectName: "replyThumbRight"
            visible: root.reply.thumbRight
            anchors.verticalCenter: parent.verticalCenter
            thumbUrl: root.reply.thumbRight ? root.reply.thumb : ""
            type: root.reply.type
            size: 24
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    TapHandler {
        onTapped: root.tapped(root.reply.messageId)
        onLongPressed: root.longPressed(root.reply.messageId)
    }
}
