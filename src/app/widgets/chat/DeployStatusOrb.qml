import QtQuick
import QtQuick.Shapes
import Quillo

// The round status mark at the start of the deploy card: a glassy circle in
// the phase's accent with its icon; while pending, its glow pulses.
Item {
    id: root
    property bool pending: true
    property color accent
    property color iconColor
    property real diameter: 40
    property string iconName
    property real iconSize: 20
    property bool compact: false

    // 0 to 1 and back while pending; 0 otherwise.
    property real pulse
    readonly property real blur: root.compact ? 8 : 12
    readonly property real spread: root.pending ? 1.5 * root.pulse : 0

    objectName: "deployStatusOrb"
    implicitWidth: diameter
    implicitHeight: diameter

    SequentialAnimation on pulse {
        running: root.pending && root.visible
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 1400; easing.type: Easing.InOutSine }
        NumberAnimation { from: 1; to: 0; duration: 1400; easing.type: Easing.InOutSine }
    }
    onPendingChanged: if (!root.pending) root.pulse = 0

    Glow {
        objectName: "deployOrbGlow"
        anchors.centerIn: parent
        width: root.diameter + 2 * (root.blur + root.spread)
        height: width
        color: root.iconColor
        opacity: root.pending ? 0.25 + 0.2 * root.pulse : 0.12
    }
    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.45)
            strokeWidth: 1
            fillGradient: RadialGradient {
                centerX: root.diameter / 2
                centerY: root.diameter / 2
                centerRadius: root.diameter / 2
                focalX: centerX
                focalY: centerY
                GradientStop { position: 0; color: "white" }
                GradientStop { position: 1; color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.28) }
            }
            PathAngleArc {
                centerX: root.diameter / 2
                centerY: root.diameter / 2
                radiusX: root.diameter / 2 - 0.5
                radiusY: root.diameter / 2 - 0.5
                startAngle: 0
                sweepAngle: 360
            }
        }
    }
    AppIcon {
        objectName: "deployOrbIcon"
        anchors.centerIn: parent
        name: root.iconName
        size: root.iconSize
        color: root.iconColor
    }
}
