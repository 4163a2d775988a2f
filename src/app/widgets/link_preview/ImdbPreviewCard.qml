import QtQuick
import Quillo

// One film: poster, title with the rating badge, the meta line, genre,
// actors and plot, above the site's brand line.
Item {
    id: cardItem

    // One entry of ImdbPreviewCardsModel.cards.
    property var card: ({})
    property bool isMine: false
    signal opened()

    readonly property color gold: "#e8b923"

    implicitWidth: width
    implicitHeight: filmCard.implicitHeight

    FixedSizePreviewCard {
        id: filmCard
        x: cardItem.isMine ? cardItem.width - width : 0
        width: implicitWidth
        height: implicitHeight
        cardWidth: 280
        maxHeight: 288
        accentColor: cardItem.gold
        onTapped: cardItem.opened()
        Item {
            width: parent.width
            implicitHeight: bodyRow.implicitHeight + 16

            Row {
                id: bodyRow
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 8

                ImdbPoster {
                    url: cardItem.card.poster ?? ""
                }
                ImdbCardText {
                    width: bodyRow.width - 64
                    card: cardItem.card
                    gold: cardItem.gold
                }
            }
        }

        footerData: PreviewBrandFooter {
            width: filmCard.width
            brandIcon: "movie"
            brandLabel: "IMDb"
            brandColor: cardItem.gold
        }
    }
}
