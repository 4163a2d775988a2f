pragma ComponentBehavior: Bound

import QtQuick

// The switch between a data screen's periods: one segment per label, all of
// one width, the chosen one tinted with the accent. It keeps no state of its
// own: it draws `selected` and reports every tap, on the chosen segment too.
Item {
    id: selector
    objectName: "kelvixPeriodSelector"

    property var labels: []
    property int selected: 0
    property color accent: "#6FB1F0"

    signal segmentTapped(int index)

    implicitHeight: 44

    // A faint shadow just under the box.
    Rectangle {
        anchors.fill: frame
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: frame.radius
        color: Qt.rgba(0, 0, 0, 0.05)
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 14
        color: "white"
        border.width: 1
        border.color: "#E5E7EB"

        Row {
            id: segments
            anchors.fill: parent
            anchors.margins: 3
            spacing: 4

            Repeater {
                model: selector.labels

                Rectangle {
                    id: segment
                    required property int index
                    required property string modelData
                    readonly property bool chosen: index === selector.selected

                    objectName: "kelvixPeriodSegment" + index
                    width: (segments.width - segments.spacing * (selector.labels.length - 1))
                           / Math.max(1, selector.labels.length)
                    height: segments.height
                    radius: 10
                    color: chosen ? Qt.rgba(selector.accent.r, selector.accent.g, selector.accent.b, 0.12)
                                  : "transparent"
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData
                    Keys.onReturnPressed: selector.segmentTapped(segment.index)
                    Keys.onSpacePressed: selector.segmentTapped(segment.index)

                    // The touch feedback, in the segment's own shape.
                    Rectangle {
                        anchors.fill: parent
                        radius: parent.radius
                        color: Qt.rgba(selector.accent.r, selector.accent.g, selector.accent.b,
                                       tap.pressed ? 0.14 : (segment.activeFocus || tap.containsMouse ? 0.06 : 0))
                        Behavior on color { ColorAnimation { duration: 120 } }
                    }

                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 6
                        anchors.rightMargin: 6
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: segment.modelData
                        color: segment.chosen ? selector.accent : "#6B7280"
                        font.pixelSize: 14
                        font.bold: segment.chosen
                    }

                    MouseArea {
                        id: tap
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: selector.segmentTapped(segment.index)
                    }
                }
            }
        }
    }
}
