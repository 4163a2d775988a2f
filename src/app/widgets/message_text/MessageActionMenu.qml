pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// The long-press menu over the whole window: a dimmed barrier that closes it,
// and the column (reaction bar, then the card) placed by the model.
Item {
    id: root

    required property MessageActionMenuModel model

    anchors.fill: parent
    z: 1000
    opacity: 0
    focus: true

    Component.onCompleted: {
        root.model.windowSize = Qt.size(width, height);
        root.forceActiveFocus();
        opacity = 1;
    }
    onWidthChanged: root.model.windowSize = Qt.size(width, height)
    onHeightChanged: root.model.windowSize = Qt.size(width, height)
    Keys.onEscapePressed: root.model.dismiss()

    Behavior on opacity {
        NumberAnimation {
            duration: 180
            easing.type: Easing.OutQuad
        }
    }

    Connections {
        function onClosed() {
            // Closed before it faded in: no opacity change is coming, and an
            // overlay left at opacity 0 would still take every click.
            if (root.opacity === 0)
                root.model.faded();
            else
                root.opacity = 0;
        }

        target: root.model
    }

    onOpacityChanged: if (root.model.closing && opacity === 0) root.model.faded()

    Rectangle {
        objectName: "messageMenuBarrier"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.22)
        Accessible.name: root.model.cancelLabel

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: root.model.dismiss()
        }
    }

    Column {
        id: column

        objectName: "messageMenuColumn"
        x: root.model.left
        y: root.model.top
        width: 280
        spacing: 10
        transformOrigin: Item.Top
        scale: root.opacity < 1 && !root.model.closing ? 0.92 + 0.08 * root.opacity : 1

        MessageMenuReactionBar {
            visible: root.model.showReactionBar
            width: parent.width
            reactions: root.model.reactions
            activeReaction: root.model.activeReaction
            onPicked: emoji => root.model.chooseReaction(emoji)
        }

        Rectangle {
            objectName: "messageMenuCard"
            visible: root.model.actions.length > 0
            width: parent.width
            height: cardColumn.implicitHeight + 16
            radius: 20
            color: "white"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.06)

            Column {
                id: cardColumn

                x: 8
                y: 8
                width: parent.width - 16

                Rectangle {
                    visible: root.model.timestamps.length > 0
                    width: parent.width
                    height: stampColumn.implicitHeight + 16
                    radius: 14
                    color: Qt.rgba(0.49, 0.44, 0.94, 0.06)

                    Column {
                        id: stampColumn

                        x: 8
                        y: 8
                        width: parent.width - 16
                        spacing: 4

                        Repeater {
                            model: root.model.timestamps

                            MessageMenuTimestampRow {
                                required property var modelData
                                required property int index
                                objectName: "messageMenuTimestamp" + index
                                width: stampColumn.width
                                line: modelData
                            }
                        }
                    }
                }

                Repeater {
                    model: root.model.actions

                    MessageMenuActionRow {
                        id: actionRow

                        required property var modelData
                        required property int index
                        objectName: "messageMenuAction" + index
                        width: cardColumn.width
                        action: modelData
                        showDivider: index > 0
                        onChosen: root.model.chooseAction(actionRow.index)
                    }
                }
            }
        }
    }
}
