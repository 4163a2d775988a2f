import QtQuick
import Quillo

// A message in a bubble frame (also a sticker with a reply): the fill and
// corners of its row, the gesture shell, and the reaction chips hanging over
// its lower inner edge.
Item {
    id: root

    property var message

    signal quoteTapped(string messageId)
    signal quoteLongPressed(string messageId)

    readonly property var b: message.bubble
    readonly property bool hasReactions: message.reactionChips.length > 0
    readonly property real reactionSpace: hasReactions ? 17.3 : 0

    implicitHeight: b.margin.top + box.height + reactionSpace + b.margin.bottom

    BubbleGestureShell {
        id: shell

        message: root.message
        x: root.b.isMine ? root.width - root.b.margin.right - width : root.b.margin.left
        y: root.b.margin.top
        width: box.width
        height: box.height

        RoundedMediaPicture {
            id: box

            objectName: "bubbleBox"
            width: Math.min(root.b.maxWidth, body.implicitWidth + 20)
            height: body.implicitHeight + 16
            background: root.b.fill
            topLeftRadius: root.b.radii.topLeft
            topRightRadius: root.b.radii.topRight
            bottomRightRadius: root.b.radii.bottomRight
            bottomLeftRadius: root.b.radii.bottomLeft

            FramedBubbleBody {
                id: body

                x: 10
                y: 8
                width: box.width - 20
                message: root.message
                stickerBody: root.b.kind === "replyWrappedSticker"
                onQuoteTapped: id => root.quoteTapped(id)
                onQuoteLongPressed: id => root.quoteLongPressed(id)
            }
        }
    }

    // Made only while the message has reactions, as few do.
    // qmllint disable unqualified
    Loader {
        active: root.hasReactions
        visible: active
        x: root.b.isMine ? shell.x + 2 : shell.x + shell.width - width - 2
        y: shell.y + shell.height + root.reactionSpace - height
        sourceComponent: ReactionStrip {
            message: root.message
        }
    }
    // qmllint enable unqualified
}
