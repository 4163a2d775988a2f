import QtQuick
import Quillo

// The usage card's shape while today's figures load.
Rectangle {
    objectName: "debugUsagePlaceholder"
    implicitHeight: 100
    color: "white"
    radius: 20
    border.width: 1
    border.color: "#EDEAF6"
    Rectangle { x: 16; y: 16; width: 38; height: 38; radius: 11; color: Theme.surfaceContainerHighest }
    Rectangle { x: 66; y: 28; width: 180; height: 14; radius: 7; color: Theme.surfaceContainerHighest }
    Rectangle { x: 16; y: 72; width: parent.width - 32; height: 8; radius: 4; color: Theme.surfaceContainerHighest }
}
