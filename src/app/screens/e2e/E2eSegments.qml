import QtQuick
import Quillo

// The two-segment selector of the link-device screen.
Rectangle {
    id: root
    property string showText
    property string linkText
    property bool showSelected: false
    signal choose(bool show)

    implicitHeight: 44
    radius: 22
    color: "transparent"
    border.color: Theme.outline
    border.width: 1

    Row {
        anchors.fill: parent
        anchors.margins: 1
        E2eSegment {
            objectName: "showSegment"
            width: parent.width / 2
            height: parent.height
            text: root.showText
            selected: root.showSelected
            onActivated: root.choose(true)
        }
        E2eSegment {
            objectName: "linkSegment"
            width: parent.width / 2
            height: parent.height
            text: root.linkText
            selected: !root.showSelected
            onActivated: root.choose(false)
        }
    }
}
