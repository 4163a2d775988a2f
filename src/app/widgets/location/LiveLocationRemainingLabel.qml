import QtQuick
import Quillo

// The time left in a live share ("Live until 1:05"), one line. The ticking
// and the text come from its model, on the app's clock.
Text {
    id: root

    property LiveLocationRemaining remaining: null

    textFormat: Text.PlainText
    text: root.remaining ? root.remaining.text : ""
    elide: Text.ElideRight
    maximumLineCount: 1
}
