import QtQuick
import Quillo

// The column inside a framed bubble: sender name, quote, forwarded mark and
// the body with its meta row. Stacked by hand rather than by a Column, so
// its size follows its parts at once: a Column measures again only when
// the next frame is prepared, and a list would take each new row for a
// sliver until then and build rows far past the screen.
Item {
    id: root

    property var message
    property bool stickerBody: false

    signal quoteTapped(string messageId)
    signal quoteLongPressed(string messageId)

    readonly property var b: message.bubble
    readonly property bool hasReply: message.reply.hasReply
    readonly property bool isText: message.type === "text"
    readonly property bool audioWithMeta: message.type === "audio" && !(message.content.transcript && message.content.transcript.trim().length > 0) && b.translation.length === 0 && message.meta.due
    readonly property real innerMax: b.maxWidth - 20

    readonly property real senderHeight: senderName.visible ? senderName.height : 0
    readonly property real quoteHeight: quote.visible ? quote.height : 0
    readonly property real forwardedHeight: forwardedMark.visible ? forwardedMark.height : 0

    implicitWidth: Math.max(senderName.visible ? senderName.implicitWidth : 0, quote.visible ? quote.width : 0, forwardedMark.visible ? forwardedMark.implicitWidth : 0, body.width)
    implicitHeight: senderHeight + quoteHeight + forwardedHeight + body.height

    // The sender's name, the forwarded mark and a non-text body stand on
    // few rows: the others make none of them, which keeps each row that
    // opens the chat or scrolls in lighter. The components read `root`
    // through this file's context, which the linter does not follow.
    // qmllint disable unqualified
    Loader {
        id: senderName
        active: root.b.showSenderName
        visible: active
        sourceComponent: Row {
            objectName: "senderName"
            spacing: 4
            bottomPadding: 2

            Text {
                textFormat: Text.PlainText
                text: root.b.senderName
                color: Theme.primary
                font.pixelSize: 12
                font.weight: Font.Bold
            }

            AppIcon {
                visible: root.b.senderIsBot
                anchors.verticalCenter: parent.verticalCenter
                name: "smart_toy"
                size: 12
                color: Theme.tertiary
            }
        }
    }
    // qmllint enable unqualified

    // Made only for a reply: most messages quote nothing, and the quote is a
    // fair part of what each row scrolled into view would build. The quote
    // reads `root` and `body` through this file's context, which the linter
    // does not follow into the component.
    // qmllint disable unqualified
    Loader {
        id: quote
        y: root.senderHeight
        active: root.hasReply
        visible: active
        sourceComponent: ReplyQuote {
            width: Math.max(implicitWidth, Math.min(root.innerMax, body.implicitWidth))
            height: implicitHeight + 6
            reply: root.message.reply
            maxWidth: root.innerMax
            onTapped: id => root.message.chat.tapQuote(root.message.messageId, id, false)
            onLongPressed: id => root.message.chat.tapQuote(root.message.messageId, id, true)
        }
    }
    // qmllint enable unqualified

    // qmllint disable unqualified
    Loader {
        id: forwardedMark
        y: root.senderHeight + root.quoteHeight
        active: root.message.forwarded
        visible: active
        sourceComponent: Row {
            objectName: "forwardedMark"
            spacing: 4
            bottomPadding: 2

            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "forward"
                size: 12
                color: root.b.secondaryColour
            }

            Text {
                textFormat: Text.PlainText
                text: root.message.chat.texts.forwarded
                color: root.b.secondaryColour
                font.pixelSize: 11
                font.italic: true
            }
        }
    }
    // qmllint enable unqualified

    Item {
        id: body

        x: root.hasReply && root.b.isMine ? root.width - width : 0
        y: root.senderHeight + root.quoteHeight + root.forwardedHeight
        implicitWidth: root.isText ? textBody.implicitWidth : contentColumn.implicitWidth
        implicitHeight: root.isText ? textBody.implicitHeight : contentColumn.implicitHeight
        width: implicitWidth
        height: implicitHeight

        BubbleTextBody {
            id: textBody

            visible: root.isText
            message: root.message
        }

        // qmllint disable unqualified
        Loader {
            id: contentColumn
            active: !root.isText
            visible: active
            sourceComponent: Column {
                MessageContent {
                    id: content

                    message: root.message
                    stickerBody: root.stickerBody
                    metaOverlaid: root.audioWithMeta
                }

                Item {
                    visible: root.message.meta.due && !root.message.meta.empty && !root.audioWithMeta
                    width: Math.max(content.width, meta.implicitWidth)
                    height: meta.implicitHeight + 3

                    BubbleMeta {
                        id: meta

                        x: root.message.content.isPdf ? Math.min(148, parent.width) - implicitWidth : parent.width - implicitWidth
                        y: 3
                        message: root.message
                    }
                }
            }
        }
        // qmllint enable unqualified

        // Over a voice message without a transcript: the meta row on the
        // player's corner, made only for one. It lies over the body, so
        // its size does not move the bubble's.
        // qmllint disable unqualified
        Loader {
            active: root.audioWithMeta
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: -1
            sourceComponent: BubbleMeta {
                visible: !root.message.meta.empty
                message: root.message
            }
        }
        // qmllint enable unqualified
    }
}
