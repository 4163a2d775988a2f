import QtQuick

// The user's own position: a blue dot with a white ring and, when the
// heading is known, a translucent cone pointing that way (degrees clockwise
// from north; negative for unknown).
Item {
    id: root
    property real heading: -1

    width: 28
    height: 28

    Canvas {
        objectName: "userDotCone"
        anchors.fill: parent
        visible: root.heading >= 0
        rotation: root.heading
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.fillStyle = Qt.rgba(0x19 / 255, 0x76 / 255, 0xD2 / 255, 0.35);
            ctx.beginPath();
            ctx.moveTo(width / 2, 2);
            ctx.lineTo(width / 2 - 7, height / 2 + 2);
            ctx.lineTo(width / 2 + 7, height / 2 + 2);
            ctx.closePath();
            ctx.fill();
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 17
        height: 17
        radius: width / 2
        color: "#33000000"
    }

    Rectangle {
        objectName: "userDot"
        anchors.centerIn: parent
        width: 15
        height: 15
        radius: width / 2
        color: "#1976D2"
        border.color: "white"
        border.width: 3
    }
}
