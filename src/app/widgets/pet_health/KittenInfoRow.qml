import QtQuick
import Quillo

// A profile row: the grey label takes four parts of the width, the value
// five, right-aligned; a long value wraps under itself.
Column {
    id: root
    property string label
    property string value
    property bool divided: false

    objectName: "kittenInfoRow"

    Rectangle {
        width: parent.width
        height: 1
        visible: root.divided
        color: "#EEEEEE"
    }
    Item {
        width: parent.width
        height: Math.max(labelText.implicitHeight, valueRow.implicitHeight) + 16
        Text {
            id: labelText
            objectName: "kittenInfoLabel"
            y: 8
            width: parent.width * 4 / 9
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: root.label
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: "#757575"
        }
        Text {
            id: valueRow
            objectName: "kittenInfoValue"
            y: 8
            anchors.right: parent.right
            width: parent.width * 5 / 9
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignRight
            text: root.value
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: "#1F2937"
        }
    }
}
