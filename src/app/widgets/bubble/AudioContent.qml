import QtQuick
import Quillo

// A voice message in a bubble.
AudioMessage {
    property var message

    chat: message.chat
    messageId: message.messageId
    mediaUrl: message.content.mediaUrl || ""
    isMine: message.bubble.isMine
    durationMs: message.content.durationMs || 0
    transcript: message.content.transcript || ""
    translation: message.bubble.translation || ""
    translatedLabel: message.chat.texts.translated
    textColour: message.bubble.textColour
}
