import QtQuick
import Quillo

// The gallery video's control bar: play or pause, mute, the elapsed time,
// the track to press or drag along, and the time that remains.
Rectangle {
    id: root

    required property GalleryVideoPageModel video

    visible: root.video?.hasBar ?? false
    height: (root.video?.hasBar ?? false) ? 44 : 0
    radius: 14
    color: Qt.rgba(0.1, 0.1, 0.12, 0.72)
    border.color: Qt.rgba(1, 1, 1, 0.1)

    Row {
        id: buttons
        anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
        AppIconButton {
            objectName: "videoPlayPause"
            iconName: root.video?.playing ? "pause" : "play_arrow"
            iconColor: "white"
            tooltip: (root.video?.playing ? root.video?.texts?.pause : root.video?.texts?.play) ?? ""
            onClicked: root.video?.playPause()
        }
        AppIconButton {
            objectName: "videoMute"
            iconName: root.video?.muted ? "volume_off" : "volume_up"
            iconColor: "white"
            tooltip: (root.video?.muted ? root.video?.texts?.unmute : root.video?.texts?.mute) ?? ""
            onClicked: root.video?.toggleMute()
        }
    }
    Text {
        id: elapsed
        objectName: "videoElapsed"
        anchors { left: buttons.right; leftMargin: 6; verticalCenter: parent.verticalCenter }
        text: root.video?.elapsedText ?? ""
        textFormat: Text.PlainText
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }
    Item {
        id: track
        objectName: "videoTrack"
        anchors { left: elapsed.right; right: remaining.left; leftMargin: 10; rightMargin: 10; verticalCenter: parent.verticalCenter }
        height: 28

        Rectangle {
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.3)
            Rectangle {
                objectName: "videoTrackFill"
                width: parent.width * (root.video?.progress ?? 0)
                height: parent.height
                radius: 2
                color: "white"
            }
        }
        MouseArea {
            anchors.fill: parent
            preventStealing: true
            onPressed: mouse => root.video?.scrubStart(mouse.x, track.width)
            onPositionChanged: mouse => root.video?.scrubMove(mouse.x, track.width)
            onReleased: root.video?.scrubEnd()
            onCanceled: root.video?.scrubEnd()
        }
    }
    Text {
        id: remaining
        objectName: "videoRemaining"
        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
        text: root.video?.remainingText ?? ""
        textFormat: Text.PlainText
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }
}
