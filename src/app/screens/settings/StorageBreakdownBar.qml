pragma ComponentBehavior: Bound
import QtQuick

// One rounded bar, 10 high, with a segment per bucket in proportion to its bytes.
Item {
    id: root
    property var segments: []

    objectName: "storageBreakdownBar"
    height: 10

    Row {
        anchors.fill: parent
        Repeater {
            model: root.segments
            Rectangle {
                id: segment
                required property var modelData
                required property int index
                readonly property bool first: index === 0
                readonly property bool last: index === root.segments.length - 1
                objectName: "storageBarSegment_" + modelData.key
                width: root.width * modelData.fraction
                height: root.height
                radius: first || last ? root.height / 2 : 0
                color: modelData.color
                // Squares the inner end of a rounded end segment.
                Rectangle {
                    visible: segment.first !== segment.last && segment.width > segment.radius
                    x: segment.first ? segment.width / 2 : 0
                    width: segment.width / 2
                    height: segment.height
                    color: segment.color
                }
            }
        }
    }
}
