import QtQuick

// A soft round glow: a radial fade from the colour to transparent.
Canvas {
    id: glow

    property color color: "#7c5cff"

    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        const r = Math.min(width, height) / 2;
        const fade = ctx.createRadialGradient(width / 2, height / 2, 0, width / 2, height / 2, r);
        fade.addColorStop(0, Qt.rgba(glow.color.r, glow.color.g, glow.color.b, 0.45));
        fade.addColorStop(0.55, Qt.rgba(glow.color.r, glow.color.g, glow.color.b, 0.12));
        fade.addColorStop(1, Qt.rgba(glow.color.r, glow.color.g, glow.color.b, 0));
        ctx.fillStyle = fade;
        ctx.fillRect(0, 0, width, height);
    }
}
