import QtQuick

// The Quillo mark: a speech bubble carrying a quill, drawn on a 96 × 96 grid
// and scaled to the item's size.
Canvas {
    id: logo

    property color accentFrom: "#2dd4bf"
    property color accentTo: "#7c5cff"

    readonly property string bubblePath: "M 30 8 H 66 A 22 22 0 0 1 88 30 V 54 A 22 22 0 0 1 66 76 "
                                         + "H 40 L 20 90 L 23 74 A 22 22 0 0 1 8 54 V 30 "
                                         + "A 22 22 0 0 1 30 8 Z"
    readonly property string featherPath: "M 68 17 C 50 19 36 33 34 57 L 30 67 L 37 60 "
                                          + "C 59 56 70 40 68 17 Z"

    antialiasing: true
    onAccentFromChanged: requestPaint()
    onAccentToChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.scale(width / 96, height / 96);

        const fill = ctx.createLinearGradient(8, 8, 88, 90);
        fill.addColorStop(0, logo.accentFrom);
        fill.addColorStop(1, logo.accentTo);
        ctx.path = logo.bubblePath;
        ctx.fillStyle = fill;
        ctx.fill();

        ctx.beginPath();
        ctx.path = logo.featherPath;
        ctx.fillStyle = "#ffffff";
        ctx.fill();

        // The shaft, cut into the feather in the bubble's colours.
        ctx.beginPath();
        ctx.moveTo(33, 63);
        ctx.quadraticCurveTo(44, 40, 62, 25);
        ctx.lineWidth = 2.2;
        ctx.lineCap = "round";
        ctx.strokeStyle = fill;
        ctx.stroke();
    }
}
