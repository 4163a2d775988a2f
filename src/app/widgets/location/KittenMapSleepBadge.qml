pragma ComponentBehavior: Bound
import QtQuick

// Three rising z letters, each with a white outline, for a sleeping cat.
Item {
    id: root
    width: 25
    height: 20

    component StrokedZ: Item {
        id: letter
        property string text
        property real size
        property color color
        width: label.implicitWidth
        height: label.implicitHeight
        Repeater {
            model: [[-1.5, -1.5], [0, -1.5], [1.5, -1.5], [-1.5, 0], [1.5, 0], [-1.5, 1.5],
                    [0, 1.5], [1.5, 1.5]]
            delegate: Text {
                required property var modelData
                x: modelData[0]
                y: modelData[1]
                textFormat: Text.PlainText
                text: letter.text
                color: "white"
                font.pixelSize: letter.size
                font.weight: Font.Black
                font.italic: true
                lineHeight: 1.0
            }
        }
        Text {
            id: label
            textFormat: Text.PlainText
            text: letter.text
            color: letter.color
            font.pixelSize: letter.size
            font.weight: Font.Black
            font.italic: true
            lineHeight: 1.0
        }
    }

    StrokedZ { x: 0; y: 8; text: "z"; size: 8; color: "#64B5F6" }
    StrokedZ { x: 8; y: 4; text: "Z"; size: 10; color: "#42A5F5" }
    StrokedZ { x: 15; y: 0; text: "z"; size: 11; color: "#1E88E5" }
}
