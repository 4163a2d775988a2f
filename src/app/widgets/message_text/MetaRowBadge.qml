import QtQuick
import Quillo

// A small outlined pill with an icon and a word (edited, searching the web).
Rectangle {
    id: badge

    property string icon
    property string text
    property color colour
    property int fontSize: 10
    property int fontWeight: Font.Normal

    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    implicitWidth: content.implicitWidth + 8
    implicitHeight: content.implicitHeight + 2
    radius: 4
    color: "transparent"
    border.width: 1
    border.color: Qt.rgba(colour.r, colour.g, colour.b, colour.a * 0.45)

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 3

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: badge.icon
            size: 10
            color: badge.colour
        }

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: badge.text
            color: badge.colour
            font.pixelSize: badge.fontSize
            font.weight: badge.fontWeight
        }
    }
}
