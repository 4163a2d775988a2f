import QtQuick
import Quillo

// An animated emoji inside message content: plays once when it is first
// shown, then rests on its rest frame; a tap plays it once more from the
// first frame. Stands on its own: give it a pack and an id (or an animation
// path) and a size. It never loops, and at rest it asks for no frames.
// "Shown" means on screen: a list makes rows ahead of its view, and an emoji
// in one of those waits until it scrolls in instead of playing unseen.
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

    // Some of it lies inside the window and inside every clipping item
    // around it.
    function onScreen() {
        const w = root.Window.window;
        if (!w || !root.visible || root.width <= 0 || root.height <= 0)
            return false;
        const box = root.mapToItem(null, 0, 0, root.width, root.height);
        let left = Math.max(box.x, 0);
        let top = Math.max(box.y, 0);
        let right = Math.min(box.x + box.width, w.width);
        let bottom = Math.min(box.y + box.height, w.height);
        for (let up = root.parent; up; up = up.parent) {
            if (up.opacity <= 0)
                return false;
            if (!up.clip)
                continue;
            const cut = up.mapToItem(null, 0, 0, up.width, up.height);
            left = Math.max(left, cut.x);
            top = Math.max(top, cut.y);
            right = Math.min(right, cut.x + cut.width);
            bottom = Math.min(bottom, cut.y + cut.height);
        }
        return right > left && bottom > top;
    }
    function playWhenFirstShown() {
        if (d.shown || !d.complete || !root.loaded || !root.onScreen())
            return;
        d.shown = true;
        root.play();
    }

    QtObject {
        id: d
        property int plays: 0
        property bool complete: false
        property bool shown: false
    }

    Component.onCompleted: {
        d.complete = true;
        lookSoon.restart();
    }
    onLoadedChanged: lookSoon.restart()

    // A list makes a row before it places it: look once it has.
    Timer {
        id: lookSoon
        interval: 0
        onTriggered: root.playWhenFirstShown()
    }

    // Until it has played, each frame (the list scrolled, the row moved) may
    // have brought it on screen; nothing is asked at rest.
    Connections {
        target: root.Window.window
        enabled: !d.shown
        function onAfterAnimating() {
            root.playWhenFirstShown();
        }
    }

    EmojiLottieItem {
        id: player
        objectName: "onceLottiePlayer"
        anchors.fill: parent
        animation: root.animation
        frame: root.restFrame
        // Another emoji given later (a reused row) plays once too, when it shows.
        onAnimationChanged: {
            if (!d.complete)
                return;
            d.shown = false;
            lookSoon.restart();
        }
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
