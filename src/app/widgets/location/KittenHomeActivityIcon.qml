pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// A pet row's activity mark on the home card: the cat's emoji while active,
// small z letters while it sleeps or rests, else a lilac dot.
Item {
    id: root
    // kittenHomeActivityKind: "active", "sleep" or "dot"
    property string kind: "dot"
    property string emoji

    implicitWidth: root.kind === "active" ? cat.implicitWidth : root.kind === "sleep" ? 30.24 : 10
    implicitHeight: root.kind === "dot" ? 10 : 25.2

    // The map's sleep badge, smaller and with a lighter outline.
    component MiniZ: Item {
        id: letter
        property string text
        property real size
        property color color
        width: label.implicitWidth
        height: label.implicitHeight
        Repeater {
            model: [[-1.5, 0], [1.5, 0], [0, -1.5], [0, 1.5]]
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

    Text {
        id: cat
        objectName: "kittenHomeActiveIcon"
        anchors.centerIn: parent
        visible: root.kind === "active"
        textFormat: Text.PlainText
        text: root.emoji
        font.family: Theme.emojiFontFamily
        font.pixelSize: 25
        lineHeight: 1.0
    }

    Item {
        objectName: "kittenHomeSleepIcon"
        visible: root.kind === "sleep"
        width: 25
        height: 20
        scale: 0.72
        transformOrigin: Item.Right
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        MiniZ { x: 0; y: 8; text: "z"; size: 8; color: "#64B5F6" }
        MiniZ { x: 8; y: 4; text: "Z"; size: 10; color: "#42A5F5" }
        MiniZ { x: 15; y: 0; text: "z"; size: 11; color: "#1E88E5" }
    }

    Rectangle {
        objectName: "kittenHomeActivityDot"
        anchors.centerIn: parent
        visible: root.kind === "dot"
        width: 10
        height: 10
        radius: 5
        color: "#B8A4E8"
    }
}
