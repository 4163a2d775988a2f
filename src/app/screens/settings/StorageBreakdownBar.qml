pragma ComponentBehavior: Bound
import QtQuick

// One rounded bar, 10 high, with a segment per bucket in proportion to its
// bytes. The square segments lie between two round caps in the colours of
// the first and the last segment.
Item {
    id: root
    property var segments: []
    readonly property real capRadius: height / 2

    objectName: "storageBreakdownBar"
    height: 10

    Rectangle {
        visible: root.segments.length > 0
        width: root.capRadius * 2
        height: root.height
        radius: root.capRadius
        color: root.segments.length > 0 ? root.segments[0].color : "transparent"
    }
    Rectangle {
        visible: root.segments.length > 0
        x: root.width - width
        width: root.capRadius * 2
        height: root.height
        radius: root.capRadius
        color: root.segments.length > 0 ? root.segments[root.segments.length - 1].color
                                        : "transparent"
    }
    Row {
        id: inner
        x: root.capRadius
        width: root.width - 2 * root.capRadius
        height: root.height
        Repeater {
            model: root.segments
            Rectangle {
                required property var modelData
                objectName: "storageBarSegment_" + modelData.key
                width: inner.width * modelData.fraction
                height: root.height
                color: modelData.color
            }
        }
    }
}
