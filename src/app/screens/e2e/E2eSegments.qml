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
        Repeater {
            model: [true, false]
            delegate: Rectangle {
                id: segment
                required property bool modelData
                readonly property bool selected: modelData === root.showSelected
                objectName: modelData ? "showSegment" : "linkSegment"
                width: parent.width / 2
                height: parent.height
                radius: height / 2
                color: selected ? Theme.primaryContainer : "transparent"
                activeFocusOnTab: true
                Accessible.role: Accessible.PageTab
                Accessible.name: label.text
                Keys.onSpacePressed: root.choose(modelData)
                Keys.onReturnPressed: root.choose(modelData)

                Text {
                    id: label
                    anchors.centerIn: parent
                    text: segment.modelData ? root.showText : root.linkText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.bodySize
                    font.weight: segment.selected ? Font.DemiBold : Font.Normal
                    color: segment.selected ? Theme.onPrimaryContainer : Theme.onSurface
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.choose(segment.modelData)
                }
            }
        }
    }
}
