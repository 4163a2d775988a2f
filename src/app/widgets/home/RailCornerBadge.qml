import QtQuick
import Quillo

// A count on a corner of a rail action: a pill with a white border and a
// soft shadow of its colour.
Item {
    id: badge
    property string text
    property color color: "#E53935"

    width: Math.max(17, label.implicitWidth + 9)
    height: 17

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: -1
        radius: 9
        color: Qt.rgba(badge.color.r, badge.color.g, badge.color.b, 0.35)
    }
    Rectangle {
        anchors.fill: parent
        radius: 9
        color: badge.color
        border.width: 1.5
        border.color: "white"
    }
    Text {
        textFormat: Text.PlainText
        id: label
        anchors.centerIn: parent
        text: badge.text
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 10
        font.weight: Font.ExtraBold
        lineHeight: 1
    }
}
