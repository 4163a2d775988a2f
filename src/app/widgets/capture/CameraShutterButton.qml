import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The camera's shutter: a click takes a photo; a press held records, and
// moving the held press reports its offset from where it began (a slide to
// the right locks, a slide up zooms). A white ring and disc at rest; a red
// ring and a smaller red rounded square while recording, with a white stop
// mark once locked; it pulses while recording. While busy it takes nothing.
Item {
    id: root
    property bool recording: false
    property bool locked: false
    property bool busy: false
    property string tooltip
    signal tapped()
    signal recordStarted()
    signal recordMoved(real dx, real dy)
    signal recordEnded()

    implicitWidth: 78
    implicitHeight: 78
    width: implicitWidth
    height: implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: root.tooltip

    Item {
        id: face
        anchors.fill: parent

        Rectangle {
            objectName: "cameraShutterRing"
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 4
            border.color: root.recording ? "#FF3B30" : "white"
        }
        Rectangle {
            objectName: "cameraShutterCore"
            anchors.centerIn: parent
            width: root.recording ? 32 : 62
            height: width
            radius: root.recording ? 8 : width / 2
            color: root.recording ? "#FF3B30" : "white"
            Behavior on width { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
            Behavior on radius { NumberAnimation { duration: 180 } }
            Behavior on color { ColorAnimation { duration: 180 } }
            Rectangle {
                objectName: "cameraShutterStop"
                anchors.centerIn: parent
                width: 12
                height: 12
                radius: 2
                color: "white"
                visible: root.locked
            }
        }
        SequentialAnimation on scale {
            running: root.recording
            loops: Animation.Infinite
            alwaysRunToEnd: false
            NumberAnimation { from: 1.0; to: 1.08; duration: 450; easing.type: Easing.InOutSine }
            NumberAnimation { from: 1.08; to: 0.92; duration: 900; easing.type: Easing.InOutSine }
            NumberAnimation { from: 0.92; to: 1.0; duration: 450; easing.type: Easing.InOutSine }
            onRunningChanged: if (!running) face.scale = 1.0
        }
    }

    MouseArea {
        id: mouse
        objectName: "cameraShutterTouch"
        property bool held: false
        property point origin
        anchors.fill: parent
        enabled: !root.busy
        cursorShape: Qt.PointingHandCursor
        pressAndHoldInterval: 500
        onPressed: (event) => {
            mouse.held = false
            mouse.origin = Qt.point(event.x, event.y)
        }
        onPressAndHold: {
            mouse.held = true
            root.recordStarted()
        }
        onPositionChanged: (event) => {
            if (mouse.held)
                root.recordMoved(event.x - mouse.origin.x, event.y - mouse.origin.y)
        }
        onReleased: {
            if (mouse.held) {
                mouse.held = false
                root.recordEnded()
            } else {
                root.tapped()
            }
        }
        onCanceled: {
            if (mouse.held) {
                mouse.held = false
                root.recordEnded()
            }
        }
    }
}
