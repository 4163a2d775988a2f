import QtQuick
import Quillo

// One video: the thumbnail with a play mark, the title, the counts and the
// site's brand line.
Item {
    id: cardItem

    // One entry of YoutubePreviewCardsModel.cards.
    property var card: ({})
    property bool isMine: false
    signal opened()

    implicitWidth: width
    implicitHeight: portrait.implicitHeight

    PortraitPreviewCard {
        id: portrait
        x: cardItem.isMine ? cardItem.width - width : 0
        width: implicitWidth
        height: implicitHeight
        imageUrl: cardItem.card.thumbnail ?? ""
        headline: cardItem.card.title ?? ""
        brandIcon: "play_circle"
        brandLabel: "YouTube"
        brandColor: "#ff0033"
        onTapped: cardItem.opened()
        overlayData: AppIcon {
            anchors.centerIn: parent
            name: "play_circle"
            size: 44
            color: Qt.rgba(1, 1, 1, 0.9)
        }
        hasExtra: cardItem.card.hasViews === true || cardItem.card.hasLikes === true
        extraData: Row {
            objectName: "youtubeStats"
            visible: portrait.hasExtra
            spacing: 0
            AppIcon {
                visible: cardItem.card.hasViews === true
                name: "visibility"
                size: 12
                color: "#8e8e93"
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: cardItem.card.hasViews ? 4 : 0; height: 1 }
            Text {
                objectName: "youtubeViews"
                visible: cardItem.card.hasViews === true
                text: cardItem.card.views ?? ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: "#8e8e93"
            }
            Item { width: cardItem.card.hasViews && cardItem.card.hasLikes ? 12 : 0; height: 1 }
            AppIcon {
                visible: cardItem.card.hasLikes === true
                name: "thumb_up"
                size: 12
                color: "#8e8e93"
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: cardItem.card.hasLikes ? 4 : 0; height: 1 }
            Text {
                objectName: "youtubeLikes"
                visible: cardItem.card.hasLikes === true
                text: cardItem.card.likes ?? ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: "#8e8e93"
            }
        }
    }
}
