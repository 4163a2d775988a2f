import QtQuick
import Quillo

// An animated emoji inside message content: plays once when it is first
// shown, then rests on its rest frame; a tap plays it once more from the
// first frame. Stands on its own: give it a pack and an id (or an animation
// path) and a size. It never loops, and at rest it asks for no frames.
Item {
    id: root

    property string packId: ""
    property string emojiId: ""
    // "assets/emoji/<pack>/<file>.json"; follows the pack and id unless set.
    property string animation: EmojiAssets.assetFor(packId, emojiId)
    property real size: 44

    // Frames and length read from the animation's JSON in C++ (shared per asset).
    readonly property int firstFrame: EmojiAssets.firstFrame(animation)
    readonly property int lastFrame: EmojiAssets.lastFrame(animation)
    readonly property int restFrame: EmojiAssets.restFrame(animation)
    readonly property bool loaded: player.loaded && restFrame >= 0
    readonly property bool playing: clock.running
    // How many times a play started (the first one and one per tap).
    readonly property int plays: d.plays
    // Frames drawn so far (for tests).
    readonly property int paints: player.paints

    function play() {
        if (!loaded)
            return;
        d.plays += 1;
        clock.restart();
    }

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    QtObject {
        id: d
        property int plays: 0
        property bool complete: false
    }

    Component.onCompleted: {
        d.complete = true;
        play();
    }

    EmojiLottieItem {
        id: player
        objectName: "onceLottiePlayer"
        anchors.fill: parent
        animation: root.animation
        frame: root.restFrame
        // Another emoji given later plays once too.
        onAnimationChanged: if (d.complete) root.play()
    }

    // Progress 0 to 1 once, then the rest frame.
    NumberAnimation {
        id: clock
        target: player
        property: "frame"
        from: root.firstFrame
        to: root.lastFrame
        duration: EmojiAssets.durationMs(root.animation)
        onStopped: player.frame = root.restFrame
    }

    MouseArea {
        objectName: "onceLottieTap"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.play()
    }
}
