pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// The film previews of one text message: the loading box while the titles
// are looked up, then one card per title, 6 px apart, at the end for own
// messages. Zero size when there is nothing to show.
Item {
    id: group

    property string conversationId: ""
    property string messageId: ""
    property string text: ""
    property var storedPreviews: []
    property bool isMine: false

    readonly property alias model: cardsModel
    readonly property bool showsLoading: cardsModel.loading && cardsModel.cards.length === 0

    implicitWidth: showsLoading ? 280 : (cardsModel.cards.length > 0 ? width : 0)
    implicitHeight: showsLoading ? 120 : (cardsModel.cards.length > 0 ? column.implicitHeight : 0)

    ImdbPreviewCardsModel {
        id: cardsModel
        conversationId: group.conversationId
        messageId: group.messageId
        text: group.text
        storedPreviews: group.storedPreviews
    }

    Item {
        objectName: "imdbLoadingBox"
        visible: group.showsLoading
        x: group.isMine ? group.width - width : 0
        width: 280
        height: 120
        AppLoader {
            anchors.centerIn: parent
            size: 22
        }
    }

    Column {
        id: column
        width: group.width
        spacing: 6
        visible: cardsModel.cards.length > 0

        Repeater {
            model: cardsModel.cards
            delegate: ImdbPreviewCard {
                required property var modelData
                required property int index
                objectName: "imdbPreviewCard_" + index
                width: column.width
                card: modelData
                isMine: group.isMine
                onOpened: cardsModel.open(index)
            }
        }
    }
}
