import QtQuick
import Quillo

// A text message's body: the text (or the decryption failure line) keeping
// room at the end of its last line for the meta row laid over the corner,
// then the translation block. Stacked by hand, so its size follows the
// text at once (see FramedBubbleBody).
Item {
    id: root

    property var message

    readonly property var b: message.bubble
    readonly property bool metaShown: message.meta.due && !message.meta.empty

    implicitWidth: Math.max(textArea.width, translation.active ? translation.width : 0)
    implicitHeight: textArea.height + (translation.active ? translation.height : 0)

    Item {
        id: textArea
        implicitWidth: text.implicitWidth
        implicitHeight: text.implicitHeight
        width: implicitWidth
        height: implicitHeight

        BubbleText {
            id: text

            objectName: "bubbleText"
            maxWidth: root.b.textMaxWidth
            color: root.b.textColour
            linkColor: root.b.linkColour
            textMode: root.b.decryptFailed ? "plain" : root.b.textMode
            font.italic: root.b.decryptFailed
            horizontalAlignment: root.message.reply.hasReply && root.b.isMine ? Text.AlignRight : Text.AlignLeft
            trailingReserve: root.metaShown ? meta.implicitWidth + 8 : 0
            text: root.b.decryptFailed ? root.message.chat.texts.decryptFailed : root.b.displayText
        }

        BubbleMeta {
            id: meta

            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: -1
            message: root.message
        }
    }

    // Made only once the message has a translation.
    // qmllint disable unqualified
    Loader {
        id: translation
        y: textArea.height
        active: root.b.translation.length > 0
        visible: active
        sourceComponent: TranslationBlock {
            message: root.message
        }
    }
    // qmllint enable unqualified
}
