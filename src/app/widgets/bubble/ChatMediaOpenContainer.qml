import QtQuick
import Quillo

// A thumbnail that opens the conversation's gallery at its own item, over
// the pictures and videos the chat has loaded. Without a chat it is the
// thumbnail alone.
Item {
    id: root

    property var message
    default property alias thumbnail: holder.data

    signal opened()

    readonly property bool openable: !!message && message.chat !== undefined && message.chat !== null

    Item {
        id: holder

        anchors.fill: parent
    }

    TapHandler {
        enabled: root.openable
        onTapped: root.open()
    }

    function open() {
        root.message.chat.openGallery(root.message.messageId);
        root.opened();
    }
}
