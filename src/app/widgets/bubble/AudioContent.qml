import QtQuick
import Quillo

// A voice message in a bubble.
AudioMessage {
    property var message

    messageId: message.messageId
    isMine: message.bubble.isMine
    durationMs: message.content.durationMs || 0
    transcript: message.content.transcript || ""
    textColour: message.bubble.textColour
    conversationId: message.chat.conversationId
}
