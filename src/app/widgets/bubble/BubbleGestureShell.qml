import QtQuick

// Around every bubble, cell and rich-link column: a secondary click or the
// start of a long press (mouse or touch) opens the message menu at the
// press; a tap on a failed own message retries it. The handlers only watch:
// the content underneath still gets every event.
Item {
    id: root

    property var message

    function openMenuAt(scenePoint) {
        root.message.chat.openMenu(root, root.message.messageId, scenePoint);
    }

    TapHandler {
        objectName: "secondaryClick"
        acceptedButtons: Qt.RightButton
        onPressedChanged: {
            if (pressed)
                root.openMenuAt(point.scenePressPosition);
        }
    }

    TapHandler {
        objectName: "longPressAndRetry"
        acceptedButtons: Qt.LeftButton
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchScreen | PointerDevice.Stylus
        onLongPressed: root.openMenuAt(point.scenePressPosition)
        onTapped: {
            if (root.message.failed && root.message.bubble.isMine)
                root.message.chat.retry(root.message.messageId);
        }
    }
}
