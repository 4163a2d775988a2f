import QtQuick
import Quillo

// A module's round icon in the rail: a filled 45-pixel circle with a white
// icon; the Home entry's is a light violet disc with a violet icon.
Rectangle {
    id: avatar
    property string iconName
    property color fill: "#1B9AAA"
    property bool light: false

    anchors.centerIn: parent
    width: 45
    height: 45
    radius: 22.5
    color: avatar.light ? Qt.rgba(avatar.fill.r, avatar.fill.g, avatar.fill.b, 0.14) : avatar.fill
    border.width: avatar.light ? 1 : 0
    border.color: Qt.rgba(avatar.fill.r, avatar.fill.g, avatar.fill.b, 0.28)

    AppIcon {
        anchors.centerIn: parent
        name: avatar.iconName
        size: 22
        color: avatar.light ? Qt.rgba(avatar.fill.r, avatar.fill.g, avatar.fill.b, 0.92) : "white"
    }
}
