import QtQuick
import Quillo

// A thumbnail that opens the conversation's gallery at its own item: the
// page grows out of the thumbnail's place and fades through over 400 ms.
// Without gallery items it is the thumbnail alone.
Item {
    id: root

    property var message
    default property alias thumbnail: holder.data

    signal opened(int index)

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
        const items = root.message.chat.galleryItems();
        if (items.length === 0)
            return;
        const index = Math.max(0, Math.min(items.length - 1, root.message.chat.galleryIndexOf(root.message.messageId)));
        const host = root.Window.window ? root.Window.window.contentItem : null;
        if (!host)
            return;
        const start = root.mapToItem(host, 0, 0, root.width, root.height);
        const page = pageComponent.createObject(host, {
            items: items,
            startIndex: index,
            conversationId: root.message.chat.conversationId,
            fromRect: start
        });
        page.grow();
        root.opened(index);
    }

    Component {
        id: pageComponent

        Item {
            id: overlay

            property alias items: gallery.items
            property alias startIndex: gallery.startIndex
            property alias conversationId: gallery.conversationId
            property rect fromRect
            property real progress: 0

            objectName: "chatMediaOpenOverlay"
            z: 1000
            x: fromRect.x * (1 - progress)
            y: fromRect.y * (1 - progress)
            width: fromRect.width + (parent.width - fromRect.width) * progress
            height: fromRect.height + (parent.height - fromRect.height) * progress
            clip: true

            function grow() {
                growAnimation.start();
            }

            MediaGalleryScreen {
                id: gallery

                anchors.fill: parent
                // Fade through: the page appears in the second half.
                opacity: Math.max(0, (overlay.progress - 0.3) / 0.7)
                onClosed: overlay.destroy()
            }

            NumberAnimation {
                id: growAnimation

                target: overlay
                property: "progress"
                from: 0
                to: 1
                duration: 400
                easing.type: Easing.InOutCubic
            }
        }
    }
}
