import QtQuick
import Quillo

// One figure of the server screen: an icon tile in the card's colour, the
// value, the title and a subtitle, each on one line.
Rectangle {
    id: root
    // {title, value, subtitle, color, icon}
    property var card: ({})

    color: "white"
    radius: 20
    border.width: 1
    border.color: "#EDEAF6"

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
        spacing: 4
        Rectangle {
            width: 32
            height: 32
            radius: 10
            color: Qt.rgba(tint.color.r, tint.color.g, tint.color.b, 0.15)
            AppIcon {
                id: tint
                anchors.centerIn: parent
                name: root.card.icon || ""
                size: 18
                color: root.card.color || "#7C6FF0"
            }
        }
        Item { width: 1; height: 6 }
        Text {
            textFormat: Text.PlainText
            objectName: "statsCardValue"
            width: parent.width
            text: root.card.value || ""
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        Text {
            textFormat: Text.PlainText
            objectName: "statsCardTitle"
            width: parent.width
            text: root.card.title || ""
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Text {
            textFormat: Text.PlainText
            objectName: "statsCardSubtitle"
            width: parent.width
            text: root.card.subtitle || ""
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 10
        }
    }
}
