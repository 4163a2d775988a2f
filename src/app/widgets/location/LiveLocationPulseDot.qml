import QtQuick

// A 6 px red dot on a 9 px halo of the same red that breathes: its opacity
// runs from 0.28 to nothing and back, 1.2 s each way, for as long as it
// shows: a running animation keeps the whole window drawing, so it rests
// while the chat is covered or the banner hidden.
Item {
    id: root

    property real t

    width: 9
    height: 9

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "#E53935"
        opacity: (1 - root.t) * 0.28
    }
    Rectangle {
        anchors.centerIn: parent
        width: 6
        height: 6
        radius: 3
        color: "#E53935"
    }

    SequentialAnimation on t {
        running: root.visible
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 1200 }
        NumberAnimation { from: 1; to: 0; duration: 1200 }
    }
}
