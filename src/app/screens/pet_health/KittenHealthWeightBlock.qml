import QtQuick
import Quillo

// The last weigh-in ("4100 g · Dec 1") and, with two or more, the change
// since the one before it.
Column {
    id: block
    property string weightText
    property string weightDate
    property bool diffShown: false
    property string diffText
    property color diffColor
    property string sinceText

    objectName: "kittenHealthWeightBlock"
    spacing: 2

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        Text {
            objectName: "kittenHealthWeightText"
            textFormat: Text.PlainText
            text: block.weightText !== "" ? block.weightText : "\u2014"
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.bold: block.weightText !== ""
            color: block.weightText !== "" ? "#1F2937" : "#9E9E9E"
        }
        Text {
            objectName: "kittenHealthWeightDate"
            visible: block.weightDate !== ""
            textFormat: Text.PlainText
            text: " · " + block.weightDate
            font.family: Theme.fontFamily
            font.pixelSize: 11
            color: "#757575"
        }
    }
    Text {
        objectName: "kittenHealthWeightChange"
        width: block.width
        visible: block.diffShown
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        text: block.diffText
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.bold: true
        color: block.diffColor
    }
    Text {
        width: block.width
        visible: block.diffShown
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        text: block.sinceText
        font.family: Theme.fontFamily
        font.pixelSize: 8
        color: "#757575"
    }
}
