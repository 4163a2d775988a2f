import QtQuick
import QtQuick.Shapes
import Quillo

// The persona's "working on it" banner over the top of a chat's messages: a
// shimmering lilac card with a spinner, the title and an optional detail. It
// fades and slides in while `active` and never takes pointer input, so taps
// and scrolls reach the messages beneath.
Item {
    id: root
    property string title
    property string detail
    property bool active: false

    readonly property color accent: "#7C6FF0"
    // The shimmer's eased phase, 0 to 1 and back.
    property real shimmer

    objectName: "nivoraActivityBanner"
    implicitHeight: content.implicitHeight + 24
    enabled: false
    opacity: root.active ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 220 } }

    SequentialAnimation on shimmer {
        running: root.active && root.visible
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 1800; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1; to: 0; duration: 1800; easing.type: Easing.InOutQuad }
    }

    Item {
        id: slider
        width: parent.width
        height: parent.height
        y: root.active ? 0 : -0.35 * height
        Behavior on y { NumberAnimation { duration: 280; easing.type: Easing.OutCubic } }

        // The card's own soft shadow, stronger at the shimmer's peak.
        Rectangle {
            anchors.fill: card
            anchors.topMargin: 4
            anchors.bottomMargin: -4
            radius: 16
            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.08 + 0.04 * root.shimmer)
        }
        Rectangle {
            id: card
            objectName: "nivoraActivityCard"
            anchors.fill: parent
            radius: 16
            border.width: 1
            border.color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.22)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                // The light band moves across with the shimmer.
                GradientStop { position: 0; color: "#F3F0FF" }
                GradientStop {
                    position: Math.max(0.01, Math.min(0.99, 0.5 + 0.2 * root.shimmer))
                    color: Qt.tint("#E8F7F3", Qt.rgba(0xF3 / 255, 0xF0 / 255, 1, root.shimmer))
                }
                GradientStop { position: 1; color: "#F3F0FF" }
            }
        }

        Row {
            id: content
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 12

            Item {
                id: spinner
                objectName: "nivoraActivitySpinner"
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                Shape {
                    anchors.fill: parent
                    layer.enabled: true
                    layer.samples: 4
                    RotationAnimation on rotation {
                        running: root.active && root.visible
                        loops: Animation.Infinite
                        from: 0
                        to: 360
                        duration: 1000
                    }
                    ShapePath {
                        strokeColor: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.85)
                        strokeWidth: 2.2
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        PathAngleArc {
                            centerX: 11
                            centerY: 11
                            radiusX: 9.9
                            radiusY: 9.9
                            startAngle: -90
                            sweepAngle: 270
                        }
                    }
                }
            }
            Column {
                width: content.width - spinner.width - content.spacing
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Text {
                    textFormat: Text.PlainText
                    objectName: "nivoraActivityTitle"
                    width: parent.width
                    elide: Text.ElideRight
                    text: root.title
                    color: "#4A3F7A"
                    lineHeight: 1.2
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "nivoraActivityDetail"
                    visible: root.detail.trim().length > 0
                    width: parent.width
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: root.detail
                    color: Qt.rgba(0x5B / 255, 0x53 / 255, 0x78 / 255, 0.82)
                    lineHeight: 1.25
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
        }
    }
}
