import QtQuick
import Quillo

// One segment of the link-device screen's selector.
Rectangle {
    id: root
    property string text
    property bool selected: false
    signal activated()

    radius: height / 2
    color: selected ? Theme.primaryContainer : "transparent"
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Keys.onSpacePressed: root.activated()
    Keys.onReturnPressed: root.activated()

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        font.weight: root.selected ? Font.DemiBold : Font.Normal
        color: root.selected ? Theme.onPrimaryContainer : Theme.onSurface
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.activated()
    }
}
