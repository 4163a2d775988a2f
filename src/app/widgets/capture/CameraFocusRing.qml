import QtQuick
import Quillo

// The ring drawn where the preview was tapped to focus: a thin gold ring
// with a soft glow, a faint white edge and a dot in the middle. Each new
// `serial` starts its entrance again: it shrinks from 1.45 to its size and
// brightens, then settles a little dimmer.
Item {
    id: root
    property int serial: 0
    property color ringColor: "#FFD54F"

    width: 72
    height: 72

    onSerialChanged: entrance.restart()

    Canvas {
        id: canvas
        anchors.fill: parent
        transformOrigin: Item.Center
        scale: 1.0
        opacity: 1.0
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const c = width / 2
            const r = width / 2 - 8
            // The glow: wider, fainter strokes under the ring.
            for (let i = 3; i >= 1; --i) {
                ctx.beginPath()
                ctx.arc(c, c, r, 0, Math.PI * 2)
                ctx.lineWidth = 1.5 + i * 2.5
                ctx.strokeStyle = Qt.rgba(root.ringColor.r, root.ringColor.g, root.ringColor.b, 0.08)
                ctx.stroke()
            }
            ctx.beginPath()
            ctx.arc(c, c, r + 1.6, 0, Math.PI * 2)
            ctx.lineWidth = 0.8
            ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.35)
            ctx.stroke()
            ctx.beginPath()
            ctx.arc(c, c, r, 0, Math.PI * 2)
            ctx.lineWidth = 1.6
            ctx.strokeStyle = root.ringColor
            ctx.stroke()
            ctx.beginPath()
            ctx.arc(c, c, 2.2, 0, Math.PI * 2)
            ctx.fillStyle = root.ringColor
            ctx.fill()
        }
    }

    ParallelAnimation {
        id: entrance
        running: true
        NumberAnimation {
            target: canvas
            property: "scale"
            from: 1.45
            to: 1.0
            duration: 280
            easing.type: Easing.OutCubic
        }
        SequentialAnimation {
            NumberAnimation {
                target: canvas
                property: "opacity"
                from: 0.55
                to: 1.0
                duration: 98
                easing.type: Easing.OutQuad
            }
            NumberAnimation {
                target: canvas
                property: "opacity"
                from: 1.0
                to: 0.82
                duration: 182
                easing.type: Easing.OutQuad
            }
        }
    }
}
