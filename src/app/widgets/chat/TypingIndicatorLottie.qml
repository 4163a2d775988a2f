import QtQuick

// Three dots rising and fading in turn, looping while they show, in a
// 39 × 18 box.
Item {
    id: root
    implicitWidth: 39
    implicitHeight: 18
    layer.enabled: false

    Repeater {
        model: 3
        Rectangle {
            id: dot
            required property int index
            property real phase: 0
            x: 5 + index * 11
            y: 6 - 3 * phase
            width: 7
            height: 7
            radius: 3.5
            color: "#FF8E949C"
            opacity: 0.45 + 0.55 * phase

            SequentialAnimation {
                running: dot.visible
                loops: Animation.Infinite
                PauseAnimation { duration: dot.index * 160 }
                NumberAnimation { target: dot; property: "phase"; from: 0; to: 1; duration: 280; easing.type: Easing.OutQuad }
                NumberAnimation { target: dot; property: "phase"; from: 1; to: 0; duration: 280; easing.type: Easing.InQuad }
                PauseAnimation { duration: (2 - dot.index) * 160 + 200 }
            }
        }
    }
}
