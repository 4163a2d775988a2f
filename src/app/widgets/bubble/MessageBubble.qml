import QtQuick
import Quillo

// One message of a conversation in the layout its row chose: a centred
// system line, the outlined tombstone of a deleted message, a rich-link
// column, a frameless cell or a framed bubble. `message` is a list row (the
// delegate's model object, or a row's values as a plain object); everything
// it draws comes from the row.
Item {
    id: root

    property var message
    // Follow the row's changes (off for a row's values given as a plain
    // object, which has no change signals, and while the list keeps the row
    // in its pool).
    property bool follows: true
    property real availableWidth: 400
    property bool highlighted: false

    signal quoteTapped(string messageId)
    signal quoteLongPressed(string messageId)

    // What the layouts draw from: the row's values, copied as they change.
    // When the list releases a delegate, its model object goes away before
    // the delegate's items do; the layouts then keep the values they last
    // had instead of reading from a row that is no longer there.
    readonly property BubbleRowValues row: BubbleRowValues {}
    readonly property string kind: row.bubble.kind || ""
    // The layout file loaded.
    property string loadedFile

    width: availableWidth
    implicitWidth: availableWidth
    implicitHeight: loader.implicitHeight

    Rectangle {
        id: highlight

        objectName: "bubbleHighlight"
        anchors.fill: parent
        color: Theme.primary
        opacity: root.highlighted ? 0.1 : 0

        Behavior on opacity {
            enabled: root.follows

            NumberAnimation {
                duration: 200
            }
        }
    }

    Loader {
        id: loader

        width: root.width
    }

    function take(name) {
        if (root.message)
            root.row[name] = root.message[name];
    }

    function fileFor(kind) {
        const files = {
            system: "BubbleSystemLine.qml",
            tombstone: "BubbleTombstone.qml",
            richLink: "BubbleRichLink.qml",
            frameless: "BubbleFrameless.qml",
            framed: "BubbleFramed.qml",
            replyWrappedSticker: "BubbleFramed.qml"
        };
        return files[kind] || "";
    }

    // Each layout is its own file, given the row values as it loads; a
    // change of the values alone needs no new layout.
    function load() {
        const file = root.fileFor(root.kind);
        if (file === root.loadedFile)
            return;
        root.loadedFile = file;
        if (!file) {
            loader.source = "";
            return;
        }
        loader.setSource(file, {
            message: root.row
        });
    }

    // The list handed the row (while it did not follow it) another message.
    // A layout is kept for the next message only where nothing in it
    // belongs to the message before: the system line, the tombstone and a
    // framed text. The cells of a picture, video, map, voice message or
    // sticker hold their message's load or playback and the cell of its
    // type, and preview cards their links, so they are made afresh; the
    // old layout goes before the new values come in, so it never draws them.
    // A text keeps its animated emoji only while the text stays the same, so
    // the layout of one text is not handed to another message of the same
    // text: its emoji play once for each message that comes on screen.
    function recycle() {
        const next = root.message ? root.message.bubble || {} : {};
        const file = root.fileFor(next.kind || "");
        const framedText = file === "BubbleFramed.qml" && next.kind === "framed" && root.message.type === "text" && root.row.type === "text" && next.displayText !== root.row.bubble.displayText;
        const keeps = file === root.loadedFile && (file === "BubbleSystemLine.qml" || file === "BubbleTombstone.qml" || framedText);
        if (!keeps) {
            root.loadedFile = "";
            loader.source = "";
        }
        if (root.message)
            root.row.takeFrom(root.message);
        root.load();
        // The highlight of the message before does not fade out on this one.
        highlight.opacity = Qt.binding(() => root.highlighted ? 0.1 : 0);
    }

    onKindChanged: root.load()
    onMessageChanged: {
        if (!root.message)
            return;
        root.row.takeFrom(root.message);
        root.load();
    }
    Component.onCompleted: {
        if (root.message && root.row.messageId === "")
            root.row.takeFrom(root.message);
        root.load();
    }

    Connections {
        target: root.follows ? root.message : null
        ignoreUnknownSignals: true

        function onMessageIdChanged() {
            root.take("messageId");
        }
        function onSenderIdChanged() {
            root.take("senderId");
        }
        function onTypeChanged() {
            root.take("type");
        }
        function onTextChanged() {
            root.take("text");
        }
        function onMineChanged() {
            root.take("mine");
        }
        function onPendingChanged() {
            root.take("pending");
        }
        function onFailedChanged() {
            root.take("failed");
        }
        function onDeletedChanged() {
            root.take("deleted");
        }
        function onEditedChanged() {
            root.take("edited");
        }
        function onCreatedAtChanged() {
            root.take("createdAt");
        }
        function onBubbleChanged() {
            root.take("bubble");
        }
        function onMetaChanged() {
            root.take("meta");
        }
        function onReplyChanged() {
            root.take("reply");
        }
        function onReactionChipsChanged() {
            root.take("reactionChips");
        }
        function onContentChanged() {
            root.take("content");
        }
        function onForwardedChanged() {
            root.take("forwarded");
        }
        function onImdbPreviewsChanged() {
            root.take("imdbPreviews");
        }
        function onYoutubePreviewsChanged() {
            root.take("youtubePreviews");
        }
        function onLinkPreviewsChanged() {
            root.take("linkPreviews");
        }
        function onChatChanged() {
            root.take("chat");
        }
    }
}
