import QtQuick
import Quillo

// One page preview: a portrait card for photo-site and short-video posts, a
// wide card (picture across the top when it loads) for any other page.
Item {
    id: cardItem

    // One entry of LinkPreviewCardsModel.cards.
    property var card: ({})
    property bool isMine: false
    signal opened()

    implicitWidth: width
    implicitHeight: card.portrait ? portraitCard.implicitHeight : wide.height

    PortraitPreviewCard {
        id: portraitCard
        objectName: "portraitLinkCard"
        visible: cardItem.card.portrait === true
        x: cardItem.isMine ? cardItem.width - width : 0
        width: implicitWidth
        height: implicitHeight
        imageUrl: cardItem.card.portrait === true ? (cardItem.card.imageUrl ?? "") : ""
        referer: cardItem.card.referer ?? ""
        headline: cardItem.card.headline ?? ""
        subtitle: cardItem.card.subtitle ?? ""
        brandIcon: cardItem.card.brandIcon ?? "link"
        brandLabel: cardItem.card.brandLabel ?? ""
        brandColor: cardItem.card.brandColor ?? "#8e8e93"
        onTapped: cardItem.opened()
    }

    FixedSizePreviewCard {
        id: wide
        objectName: "wideLinkCard"
        visible: cardItem.card.portrait !== true
        width: cardItem.width
        height: implicitHeight
        cardWidth: cardItem.width
        onTapped: cardItem.opened()
        Item {
            objectName: "widePicture"
            readonly property bool ready: widePicture.ready
            readonly property bool failed: widePicture.failed
            width: parent.width
            // Takes no room until it has loaded; a failed picture never shows.
            implicitHeight: ready ? 140 : 0
            clip: true

            OutsidePicture {
                id: widePicture
                anchors.fill: parent
                visible: ready
                topRadius: 12
                url: cardItem.card.portrait !== true ? (cardItem.card.imageUrl ?? "") : ""
                decodeWidth: Math.max(280, Math.min(1080, Math.round(
                    (cardItem.Window.window ? cardItem.Window.window.width : 280) * Screen.devicePixelRatio)))
            }
        }

        footerData: PreviewBrandFooter {
            width: wide.width
            headline: cardItem.card.headline ?? ""
            subtitle: cardItem.card.subtitle ?? ""
            brandIcon: "link"
            brandLabel: cardItem.card.brandLabel ?? ""
            brandColor: cardItem.card.brandColor ?? "#8e8e93"
        }
    }
}
