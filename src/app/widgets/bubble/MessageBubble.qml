import QtQuick
import Quillo

// One message of a conversation in the layout its row chose: a centred
// system line, the outlined tombstone of a deleted message, a rich-link
// column, a frameless cell or a framed bubble. `message` is a list row (the
// delegate's model object); everything it draws comes from the row.
Item {
    id: root

    property var message
    property real availableWidth: 400
    property bool highlighted: false

    signal quoteTapped(string messageId)
    signal quoteLongPressed(string messageId)

    readonly property string kind: message && message.bubble ? message.bubble.kind : ""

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

    // Each layout is its own file, given the row as it loads.
    function load() {
        const files = {
            system: "BubbleSystemLine.qml",
            tombstone: "BubbleTombstone.qml",
            richLink: "BubbleRichLink.qml",
            frameless: "BubbleFrameless.qml",
            framed: "BubbleFramed.qml",
            replyWrappedSticker: "BubbleFramed.qml"
        };
        if (!root.message || !files[root.kind]) {
            loader.source = "";
            return;
        }
        loader.setSource(files[root.kind], {
            message: root.message
        });
    }

    onKindChanged: load()
    onMessageChanged: load()
    Component.onCompleted: load()
}
