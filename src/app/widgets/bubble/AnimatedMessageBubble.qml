import QtQuick
import Quillo

// A list row around MessageBubble with motion. A new message opens its space
// (174 ms) and fades in (156 to 300 ms); one that follows the typing
// indicator grows out of the indicator's height; a message that becomes
// deleted cross-fades into its tombstone while the row's height morphs
// (380 ms). With "chat_bubble_animations" off the row is the bare bubble.
// The row is drawn in a layer of its own only while it moves.
//
// The list drives it with the row's roles only: `message.deleted` turning
// true while the row is shown starts the delete transition from
// `message.beforeDelete` (the row as it was); the list keeps the row (keyed
// by message id) for the 380 ms.
Item {
    id: root

    property var message
    property real availableWidth: 400
    property bool animateEnter: false
    property bool enterAfterTyping: false
    property real typingHeight: -1
    property bool highlighted: false
    // While the list keeps the row in its pool: the row's values then change
    // under it as it is handed another message, and no transition may start
    // from them.
    property bool resting: false

    signal quoteTapped(string messageId)
    signal quoteLongPressed(string messageId)
    signal retryRequested(string messageId)

    readonly property var chat: message ? message.chat : null
    readonly property bool animationsEnabled: chat ? chat.animationsEnabled : false
    readonly property bool moving: enterAnimation.running || deleteAnimation.running
    readonly property bool afterTyping: enterAfterTyping && typingHeight >= 0 && !(message && message.mine)

    // 0 to 1 over the 300 ms of the entry; 1 when there is nothing to play.
    property real enterProgress: animationsEnabled && animateEnter ? 0 : 1
    // 0 to 1 over the 380 ms of a deletion; 1 when idle.
    property real deleteProgress: 1
    property var leaving: null
    property bool wasDeleted: false

    readonly property real spaceOpen: easeOutCubic(Math.min(1, enterProgress / 0.58))
    readonly property real enterFade: afterTyping ? easeOut(enterProgress) : easeOut(Math.max(0, (enterProgress - 0.52) / 0.48))
    readonly property real heightFactor: deleteProgress <= 0.28 ? 0 : deleteProgress >= 0.72 ? 1 : easeInOutCubic((deleteProgress - 0.28) / 0.44)
    readonly property real oldOpacity: deleteProgress < 0.32 ? 1 - easeOut(deleteProgress / 0.32) : 0
    readonly property real newOpacity: deleteProgress <= 0.68 ? 0 : easeOut((deleteProgress - 0.68) / 0.32)

    readonly property real bubbleHeight: current.implicitHeight
    readonly property real rowHeight: {
        if (leaving)
            return old.implicitHeight + (bubbleHeight - old.implicitHeight) * heightFactor;
        if (enterProgress >= 1)
            return bubbleHeight;
        if (afterTyping)
            return bubbleHeight <= typingHeight + 2 ? bubbleHeight : typingHeight + (bubbleHeight - typingHeight) * spaceOpen;
        return bubbleHeight * spaceOpen;
    }

    function easeOut(t) {
        return 1 - (1 - t) * (1 - t);
    }
    function easeOutCubic(t) {
        return 1 - Math.pow(1 - t, 3);
    }
    function easeInOutCubic(t) {
        return t < 0.5 ? 4 * t * t * t : 1 - Math.pow(-2 * t + 2, 3) / 2;
    }

    width: availableWidth
    implicitWidth: availableWidth
    implicitHeight: rowHeight
    clip: moving || leaving !== null || enterProgress < 1
    layer.enabled: moving

    onAvailableWidthChanged: {
        if (chat)
            chat.chatWidth = availableWidth;
    }

    // The list put the row aside: nothing keeps moving off screen.
    function rest() {
        enterAnimation.stop();
        deleteAnimation.stop();
        root.leaving = null;
        root.deleteProgress = 1;
        root.enterProgress = 1;
    }
    // The list handed the row another message: no transition, highlight or
    // value of the message before may show, and the new one enters as a
    // freshly made row would.
    function recycle() {
        rest();
        root.wasDeleted = root.message ? root.message.deleted : false;
        root.enterProgress = Qt.binding(() => root.animationsEnabled && root.animateEnter ? 0 : 1);
        current.recycle();
        if (root.enterProgress < 1)
            Qt.callLater(enterAnimation.start);
    }

    Component.onCompleted: {
        wasDeleted = message ? message.deleted : false;
        if (chat) {
            chat.chatWidth = availableWidth;
            if (Window.window)
                chat.screenWidth = Window.window.width;
            chat.devicePixelRatio = Screen.devicePixelRatio;
        }
        // Start after the first frame, as the row has just been laid out.
        if (enterProgress < 1)
            Qt.callLater(enterAnimation.start);
    }

    Connections {
        target: root.message
        enabled: !root.resting
        ignoreUnknownSignals: true

        function onDeletedChanged() {
            const deletedNow = root.message.deleted;
            if (deletedNow && !root.wasDeleted && root.animationsEnabled && !root.leaving && root.message.beforeDelete) {
                enterAnimation.stop();
                root.enterProgress = 1;
                root.leaving = root.message.beforeDelete;
                root.deleteProgress = 0;
                deleteAnimation.start();
            }
            root.wasDeleted = deletedNow;
        }
    }

    Connections {
        target: root.chat

        function onQuoteTapRequested(messageId, quotedId, longPress) {
            if (!root.message || messageId !== root.message.messageId)
                return;
            if (longPress)
                root.quoteLongPressed(quotedId);
            else
                root.quoteTapped(quotedId);
        }

        function onActionRequested(messageId, action) {
            if (action === ChatMessageListModel.Retry && root.message && messageId === root.message.messageId)
                root.retryRequested(messageId);
        }
    }

    MessageBubble {
        id: current

        objectName: "currentBubble"
        y: root.leaving ? 0 : root.rowHeight - height
        height: implicitHeight
        availableWidth: root.availableWidth
        message: root.message
        follows: !root.resting
        highlighted: root.highlighted
        opacity: root.leaving ? root.newOpacity : root.enterFade
        onQuoteTapped: id => root.quoteTapped(id)
        onQuoteLongPressed: id => root.quoteLongPressed(id)
    }

    // The row as it was, made only for the 380 ms of a deletion: every
    // other row would carry a second, hidden bubble for nothing.
    // The component reads `root` through this file's context, which the
    // linter does not follow into it.
    // qmllint disable unqualified
    Loader {
        id: old

        active: root.leaving !== null
        visible: active
        sourceComponent: MessageBubble {
            objectName: "leavingBubble"
            follows: false
            height: implicitHeight
            availableWidth: root.availableWidth
            message: root.leaving
            opacity: root.oldOpacity
        }
    }
    // qmllint enable unqualified

    NumberAnimation {
        id: enterAnimation

        target: root
        property: "enterProgress"
        from: 0
        to: 1
        duration: 300
    }

    NumberAnimation {
        id: deleteAnimation

        target: root
        property: "deleteProgress"
        from: 0
        to: 1
        duration: 380
        onFinished: {
            root.leaving = null;
            root.deleteProgress = 1;
        }
    }
}
