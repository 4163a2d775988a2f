import QtQuick
import Quillo

// A text message with preview cards: the name, quote and remaining text in a
// compact bubble on top, the card groups under it at their own width, then
// the meta row on the chat background.
Item {
    id: root

    property var message

    signal quoteTapped(string messageId)
    signal quoteLongPressed(string messageId)

    readonly property var b: message.bubble
    readonly property bool hasReply: message.reply.hasReply
    readonly property bool hasText: b.richText.length > 0
    readonly property bool hasHeader: b.showSenderName || hasReply || hasText
    readonly property bool metaShown: message.meta.due && !message.meta.empty
    readonly property bool hasReactions: message.reactionChips.length > 0
    readonly property real previewTop: hasHeader ? 4 : b.margin.top

    implicitHeight: shell.y + shell.height + (metaShown ? 0 : b.margin.bottom)

    BubbleGestureShell {
        id: shell

        message: root.message
        width: root.width
        height: column.height

        Column {
            id: column

            width: root.width

            Column {
                id: header

                visible: root.hasHeader
                x: root.b.isMine ? root.width - root.b.margin.right - width : root.b.margin.left
                topPadding: root.b.margin.top
                width: Math.min(root.b.maxWidth, implicitWidth)

                Text {
                    textFormat: Text.PlainText
                    visible: root.b.showSenderName
                    bottomPadding: 4
                    text: root.b.senderName
                    color: Theme.primary
                    font.pixelSize: 12
                    font.weight: Font.Bold
                }

                ReplyQuote {
                    visible: root.hasReply
                    height: root.hasReply ? implicitHeight + 6 : 0
                    reply: root.message.reply
                    maxWidth: root.b.maxWidth
                    onTapped: id => root.message.chat.tapQuote(root.message.messageId, id, false)
                    onLongPressed: id => root.message.chat.tapQuote(root.message.messageId, id, true)
                }

                RoundedMediaPicture {
                    objectName: "richLinkTextBubble"
                    visible: root.hasText
                    x: root.b.isMine ? header.width - width : 0
                    width: root.hasText ? Math.min(root.b.maxWidth, richText.implicitWidth + 20) : 0
                    height: root.hasText ? richText.implicitHeight + 16 : 0
                    background: root.b.fill
                    topLeftRadius: root.b.radii.topLeft
                    topRightRadius: root.b.radii.topRight
                    // The cards follow: the own side's bottom corner is always squared.
                    bottomRightRadius: root.b.isMine ? 4 : root.b.radii.bottomRight
                    bottomLeftRadius: root.b.isMine ? root.b.radii.bottomLeft : 4

                    BubbleText {
                        id: richText

                        x: 10
                        y: 8
                        maxWidth: root.b.textMaxWidth
                        color: root.b.textColour
                        linkColor: root.b.linkColour
                        textMode: root.b.textMode
                        horizontalAlignment: root.hasReply && root.b.isMine ? Text.AlignRight : Text.AlignLeft
                        text: root.b.richText
                    }
                }
            }

            Item {
                id: previewBlock

                objectName: "richLinkPreviewBlock"
                readonly property real maxWidth: root.b.previewMaxWidth

                // The card groups take the whole limit and place their cards
                // at the message's side themselves (a page card is as wide
                // as the limit, a film card 280).
                x: root.b.isMine ? root.width - root.b.previewMargin.right - width : root.b.previewMargin.left
                width: maxWidth
                height: root.previewTop + cards.implicitHeight + (root.hasReactions ? 17.3 : 0)

                Column {
                    id: cards

                    y: root.previewTop
                    width: previewBlock.width
                    spacing: 6

                    ImdbPreviewCards {
                        visible: root.b.filmPreview
                        width: cards.width
                        conversationId: root.message.chat.conversationId
                        messageId: root.message.messageId
                        text: root.message.text
                        storedPreviews: root.message.imdbPreviews
                        isMine: root.b.isMine
                    }

                    YoutubePreviewCards {
                        visible: root.b.videoPreview
                        width: cards.width
                        conversationId: root.message.chat.conversationId
                        messageId: root.message.messageId
                        text: root.message.text
                        storedPreviews: root.message.youtubePreviews
                        isMine: root.b.isMine
                    }

                    LinkPreviewCards {
                        visible: root.b.linkPreview
                        width: cards.width
                        conversationId: root.message.chat.conversationId
                        messageId: root.message.messageId
                        text: root.message.text
                        storedPreviews: root.message.linkPreviews
                        isMine: root.b.isMine
                        masterSwitch: root.message.chat.linkPreviews
                        instagramSwitch: root.message.chat.instagramPreviews
                        tiktokSwitch: root.message.chat.tiktokPreviews
                    }
                }

                ReactionStrip {
                    message: root.message
                    x: root.b.isMine ? 2 : previewBlock.width - width - 2
                    y: previewBlock.height - height
                }
            }

            Item {
                visible: root.metaShown
                x: root.b.isMine ? root.width - root.b.margin.right - width : root.b.margin.left
                width: meta.implicitWidth
                height: meta.implicitHeight + 4 + root.b.margin.bottom

                BubbleMeta {
                    id: meta

                    y: 4
                    message: root.message
                }
            }
        }
    }
}
