import QtQuick
import Quillo

// A message text in the renderer its row chose (rich, linkified, formatted
// or plain), in the bubble text style.
MessageTextParagraph {
    property string textMode: "formatted"
    property real size: 15

    mode: textMode === "chat" ? MessageParagraph.Chat : textMode === "linkify" ? MessageParagraph.Linkify : textMode === "plain" ? MessageParagraph.Plain : MessageParagraph.Formatted
    font.pixelSize: size
}
