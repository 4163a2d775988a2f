import QtQuick
import Quillo

// A reply preview: animated emoji and composer placeholders as stills, formatting, an ellipsis after maxLines; plain text when there is nothing rich in it.
MessageTextParagraph {
    mode: MessageParagraph.Preview
    maxLines: 2
}
