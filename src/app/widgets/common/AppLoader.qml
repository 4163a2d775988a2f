import QtQuick
import Quillo

// The app's loading indicator: orbiting dots when small, the brand bubble
// with orbiting dots when large, a ring when a progress is given.
Item {
    id: root
    property real size: 36
    property color color: Theme.primary
    // 0..1 for a determinate ring; below 0 for none.
    property real progress: -1
    property bool large: false

    readonly property bool determinate: progress >= 0
    readonly property bool showBubble: !determinate && (large || size >= 40)

    implicitWidth: size
    implicitHeight: size

    AppSpeechBubbleIcon {
        anchors.centerIn: parent
        size: root.size * 0.55
        color: root.color
        visible: root.showBubble
        SequentialAnimation on opacity {
            running: root.showBubble && root.visible
            loops: Animation.Infinite
            NumberAnimation { from: 1; to: 0.45; duration: 650; easing.type: Easing.InOutSine }
            NumberAnimation { from: 0.45; to: 1; duration: 650; easing.type: Easing.InOutSine }
        }
    }

    Item {
        id: orbit
        anchors.fill: parent
        visible: !root.determinate
        RotationAnimator on rotation {
            running: orbit.visible && root.visible
            from: 0
            to: 360
            duration: 1100
            loops: Animation.Infinite
        }
        Repeater {
            // Three dots on a circle, fading along the orbit.
            model: {
                const dot = root.size * (root.showBubble ? 0.13 : 0.22);
                const r = root.size / 2 - dot / 2;
                let dots = [];
                for (let i = 0; i < 3; ++i) {
                    const a = i * 2 * Math.PI / 3;
                    dots.push({ x: root.size / 2 + Math.cos(a) * r - dot / 2,
                                y: root.size / 2 + Math.sin(a) * r - dot / 2,
                                size: dot, opacity: 1 - i * 0.25, color: root.color });
                }
                return dots;
            }
            Rectangle {
                required property var modelData
                x: modelData.x
                y: modelData.y
                width: modelData.size
                height: modelData.size
                radius: modelData.size / 2
                color: modelData.color
                opacity: modelData.opacity
            }
        }
    }

    Canvas {
        id: ring
        anchors.fill: parent
        visible: root.determinate
        property real value: Math.max(0, Math.min(1, root.progress))
        onValueChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const w = Math.max(2, root.size * 0.1);
            ctx.lineWidth = w;
            ctx.lineCap = "round";
            ctx.strokeStyle = Qt.rgba(root.color.r, root.color.g, root.color.b, 0.18);
            ctx.beginPath();
            ctx.arc(width / 2, height / 2, (root.size - w) / 2, 0, 2 * Math.PI);
            ctx.stroke();
            ctx.strokeStyle = root.color;
            ctx.beginPath();
            ctx.arc(width / 2, height / 2, (root.size - w) / 2, -Math.PI / 2,
                    -Math.PI / 2 + value * 2 * Math.PI);
            ctx.stroke();
        }
    }
}
