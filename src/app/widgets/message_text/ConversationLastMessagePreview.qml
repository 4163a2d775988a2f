import QtQuick
import Quillo

// The last-message line under a conversation's name: plain text, tokens as
// their glyphs or labels, one line cut with an ellipsis.
Text {
    id: root

    property alias previewText: source.previewText
    property alias lastMessageType: source.lastMessageType
    property alias lastMessageEmojiId: source.lastMessageEmojiId
    property alias overrideText: source.overrideText
    property alias emptyText: source.emptyText

    text: source.shownText
    textFormat: Text.PlainText
    maximumLineCount: 1
    wrapMode: Text.NoWrap
    elide: Text.ElideRight

    ConversationPreviewSource {
        id: source
    }
}
