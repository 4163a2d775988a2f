import QtQuick
import Quillo

// Formatted text without links or emoji spans (what buildFormattedChatText gives).
MessageTextParagraph {
    mode: MessageParagraph.Formatted
}
