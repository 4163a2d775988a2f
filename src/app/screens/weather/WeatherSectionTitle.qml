import QtQuick
import Quillo

// The title above a forecast section.
Text {
    textFormat: Text.PlainText
    color: Qt.rgba(1, 1, 1, 0.85)
    font.family: Theme.fontFamily
    font.pixelSize: 15
    font.weight: Font.DemiBold
    font.letterSpacing: 0.8
}
