import QtQuick
import Quillo

// Message text: links, animated-emoji tokens, formatting and Unicode emoji at their own size.
MessageTextParagraph {
    mode: MessageParagraph.Chat
}
