pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// The video previews of one text message: one card per video, 6 px apart, at
// the end for own messages. Zero size when there is nothing to show.
Item {
    id: group

    property string conversationId: ""
    property string messageId: ""
    property string text: ""
    property var storedPreviews: []
    property bool isMine: false

    readonly property alias model: cardsModel

    implicitWidth: cardsModel.cards.length > 0 ? width : 0
    implicitHeight: cardsModel.cards.length > 0 ? column.implicitHeight : 0

    YoutubePreviewCardsModel {
        id: cardsModel
        conversationId: group.conversationId
        messageId: group.messageId
        text: group.text
        storedPreviews: group.storedPreviews
    }

    Column {
        id: column
        width: group.width
        spacing: 6
        visible: cardsModel.cards.length > 0

        Repeater {
            model: cardsModel.cards
            delegate: YoutubePreviewCard {
                required property var modelData
                required property int index
                objectName: "youtubePreviewCard_" + index
                width: column.width
                card: modelData
                isMine: group.isMine
                onOpened: cardsModel.open(index)
            }
        }
    }
}
