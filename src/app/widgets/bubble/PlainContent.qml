import QtQuick
import Quillo

// A message of a type the bubble does not know: its raw text.
BubbleText {
    property var message

    maxWidth: message.bubble.textMaxWidth
    color: message.bubble.textColour
    textMode: "plain"
    text: message.text
}
