import QtQuick
import Quillo

// The large emoji of an emoji-only text (or an animated emoji message), 51
// pixels each, flowing toward the message's side.
Flow {
    id: root

    property var message

    spacing: 4
    layoutDirection: message.bubble.isMine ? Qt.RightToLeft : Qt.LeftToRight

    Repeater {
        model: root.message.type === "emoji" ? (!root.message.content.emojiId ? [] : [({
                    animated: true,
                    packId: root.message.content.emojiPackId,
                    emojiId: root.message.content.emojiId,
                    key: root.message.messageId
                })]) : root.message.content.emojiCells || []

        Item {
            id: cell

            required property var modelData

            width: modelData.animated ? 51 : 57
            height: 51

            Text {
                textFormat: Text.PlainText
                visible: !cell.modelData.animated
                width: 51
                height: 51
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: cell.modelData.glyph || ""
                font.pixelSize: 44
                lineHeight: 1.0
            }

            // The cell's id reaches into the loaded component through its
            // context, which the linter cannot follow without the Bound
            // pragma (the pragma itself warns when this file is loaded
            // through Loader.setSource on Qt 6.4).
            // qmllint disable unqualified
            Loader {
                active: cell.modelData.animated
                sourceComponent: OnceLottieEmoji {
                    objectName: "emojiCell_" + cell.modelData.emojiId
                    packId: cell.modelData.packId
                    emojiId: cell.modelData.emojiId
                    size: 51
                }
            }
            // qmllint enable unqualified
        }
    }
}
