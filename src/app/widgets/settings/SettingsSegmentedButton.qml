pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// A single choice among a few segments side by side, the chosen one filled
// (no check mark). `segments` is a list of { value, label }; choosing a
// segment reports its value through `chosen` and the caller moves
// `selected`. Choosing the selected segment again reports nothing.
Rectangle {
    id: root
    property var segments: []
    property string selected
    signal chosen(string value)

    readonly property int count: Math.max(1, segments.length)

    implicitHeight: 40
    radius: height / 2
    color: "white"
    border.width: 1
    border.color: "#C9C2E6"

    Repeater {
        model: root.segments
        delegate: Item {
            id: segment
            required property var modelData
            required property int index
            readonly property bool isSelected: modelData.value === root.selected
            readonly property bool first: index === 0
            readonly property bool last: index === root.count - 1

            objectName: "segment_" + modelData.value
            x: index * root.width / root.count
            width: root.width / root.count
            height: root.height
            activeFocusOnTab: true
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData.label
            Accessible.checkable: true
            Accessible.checked: isSelected
            Keys.onReturnPressed: segment.choose()
            Keys.onSpacePressed: segment.choose()

            function choose() {
                if (!segment.isSelected) root.chosen(segment.modelData.value);
            }

            // The fill follows the outer rounding on the two end segments only.
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                radius: segment.first || segment.last ? height / 2 : 0
                color: fill.color
                visible: segment.first || segment.last
            }
            Rectangle {
                id: fill
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.margins: 1
                x: segment.first ? parent.width / 2 : (segment.last ? 1 : 0)
                width: segment.first || segment.last ? parent.width / 2 - 1 : parent.width
                color: segment.isSelected ? Theme.primaryContainer
                     : mouse.pressed ? Qt.alpha(Theme.primary, 0.1)
                     : (mouse.containsMouse || segment.activeFocus) ? Qt.alpha(Theme.primary, 0.05)
                     : "transparent"
            }
            Rectangle {
                visible: !segment.first
                width: 1
                height: parent.height
                color: root.border.color
            }
            Text {
                textFormat: Text.PlainText
                objectName: "segmentLabel"
                anchors.centerIn: parent
                text: segment.modelData.label
                color: segment.isSelected ? Theme.primary : Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: segment.isSelected ? Font.DemiBold : Font.Medium
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: segment.choose()
            }
        }
    }
}
