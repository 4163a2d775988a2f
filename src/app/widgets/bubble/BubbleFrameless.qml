import QtQuick
import Quillo

// A message drawn without a frame: large emoji, a sticker, or a picture,
// video or map with its time laid over it. Stickers and emoji stack their
// time and reaction chips under the cell; pictures let the chips overlap.
Item {
    id: root

    property var message

    readonly property var b: message.bubble
    readonly property string type: message.type
    readonly property bool media: type === "image" || type === "video" || type === "location"
    readonly property bool hasReactions: message.reactionChips.length > 0
    readonly property bool stacked: b.reactionsBelowMeta && hasReactions
    readonly property bool metaShown: message.meta.due && !message.meta.empty
    readonly property bool liveMap: type === "location" && message.content.live
    // Emoji sit on their side's edge; a sticker without chips is inset 10.
    readonly property real inset: type === "sticker" && !stacked ? 10 : 0
    readonly property real reactionSpace: media && hasReactions ? 17.3 : 0

    implicitHeight: b.margin.top + shell.height + reactionSpace + b.margin.bottom

    BubbleGestureShell {
        id: shell

        message: root.message
        x: root.b.isMine ? root.width - root.b.margin.right - root.inset - width : root.b.margin.left + root.inset
        y: root.b.margin.top
        width: column.width
        height: column.height

        Column {
            id: column

            spacing: 0

            Item {
                id: cellBox

                x: root.b.isMine ? column.width - width : 0
                width: cell.implicitWidth
                height: cell.implicitHeight

                Loader {
                    id: cell

                    Component.onCompleted: {
                        const files = {
                            image: "ImageCell.qml",
                            video: "VideoCell.qml",
                            location: "LocationCell.qml",
                            sticker: "StickerCell.qml"
                        };
                        const properties = {
                            message: root.message
                        };
                        if (root.media)
                            properties.frameless = true;
                        setSource(files[root.type] || "EmojiOnlyWrap.qml", properties);
                    }
                }

                // Over the picture's bottom-right corner, inside the bubble padding.
                BubbleMeta {
                    visible: root.media && !root.liveMap && root.metaShown
                    x: parent.width - width - 10
                    y: parent.height - height - 8 + 1
                    message: root.message
                }
            }

            Item {
                visible: !root.media && root.metaShown
                x: root.b.isMine ? column.width - width : 0
                width: underMeta.implicitWidth + (root.b.emojiOnly || root.type === "emoji" ? 10 : 0)
                height: underMeta.implicitHeight + 2

                BubbleMeta {
                    id: underMeta

                    x: root.b.isMine ? 0 : parent.width - implicitWidth
                    y: 2
                    message: root.message
                }
            }

            Item {
                visible: root.stacked
                width: 1
                height: 4
            }

            ReactionStrip {
                visible: root.stacked
                // The inner side: left for own messages, right for others.
                x: root.b.isMine ? 0 : column.width - width
                message: root.message
            }
        }
    }

    ReactionStrip {
        visible: root.media && root.hasReactions
        message: root.message
        x: root.b.isMine ? shell.x + 2 : shell.x + shell.width - width - 2
        y: shell.y + shell.height + root.reactionSpace - height
    }
}
