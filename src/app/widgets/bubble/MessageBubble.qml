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
    // object, which has no change signals).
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
        objectName: "bubbleHighlight"
        anchors.fill: parent
        color: Theme.primary
        opacity: root.highlighted ? 0.1 : 0

        Behavior on opacity {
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

    // Each layout is its own file, given the row values as it loads; a
    // change of the values alone needs no new layout.
    function load() {
        const files = {
            system: "BubbleSystemLine.qml",
            tombstone: "BubbleTombstone.qml",
            richLink: "BubbleRichLink.qml",
            frameless: "BubbleFrameless.qml",
            framed: "BubbleFramed.qml",
            replyWrappedSticker: "BubbleFramed.qml"
        };
        const file = files[root.kind] || "";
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
