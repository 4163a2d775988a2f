import QtQuick

// One pale slot of a loading placeholder, where text or an icon will be.
Rectangle {
    property bool circle: false
    property real cornerRadius: 0

    color: "#F7F5FF"
    border.width: 1
    border.color: "#EDEAF6"
    radius: circle ? Math.min(width, height) / 2 : cornerRadius
}
