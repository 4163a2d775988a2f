pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// A conversation's messages as the chat shows them, newest at the bottom:
// for looking at every layout and cell (the bubble tests show it in an
// offscreen and in a real window).
Rectangle {
    id: root

    required property ChatMessageListModel model
    property bool animateNew: false
    property string lastQuoteTap
    property string lastRetry
    readonly property ListView list: list

    color: Theme.pageBackground

    ListView {
        id: list

        objectName: "bubbleList"
        anchors.fill: parent
        model: root.model
        verticalLayoutDirection: ListView.BottomToTop
        cacheBuffer: 400
        reuseItems: false

        delegate: AnimatedMessageBubble {
            required property var model
            required property int index

            objectName: "row_" + model.messageId
            message: model
            availableWidth: ListView.view.width
            animateEnter: root.animateNew
            onQuoteTapped: id => root.lastQuoteTap = id
            onRetryRequested: id => root.lastRetry = id
        }
    }
}
