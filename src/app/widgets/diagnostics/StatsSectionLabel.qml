import QtQuick
import Quillo

// A section caption of the server screen, in capitals.
Text {
    textFormat: Text.PlainText
    objectName: "statsSectionLabel"
    leftPadding: 4
    font.capitalization: Font.AllUppercase
    font.family: Theme.fontFamily
    font.pixelSize: 11
    font.weight: Font.Bold
    font.letterSpacing: 1.4
    color: "#8A7FC2"
}
