import QtQuick
import Quillo

// A 250 x 240 card: the picture (a flat grey box while it loads, when it
// fails or when there is none) with overlays, above a brand footer.
FixedSizePreviewCard {
    id: portrait

    property string imageUrl: ""
    property string referer: ""
    property string headline: ""
    property string subtitle: ""
    property string brandIcon: "link"
    property string brandLabel: ""
    property color brandColor: "#8e8e93"
    property bool hasExtra: false
    // Items drawn over the picture, and the footer's extra row.
    property alias overlayData: overlayHolder.data
    property alias extraData: footerItem.extraData

    cardWidth: 250
    fixedHeight: 240

    Item {
        width: parent.width
        height: parent.height

        Rectangle {
            objectName: "portraitPlaceholder"
            anchors.fill: parent
            color: "#e9e9ee"
            radius: 12
            // Square lower corners: only the card's top is round.
            Rectangle {
                width: parent.width
                height: parent.height / 2
                anchors.bottom: parent.bottom
                color: parent.color
            }
        }
        OutsidePicture {
            objectName: "portraitPicture"
            anchors.fill: parent
            url: portrait.imageUrl
            referer: portrait.referer
            decodeWidth: Math.max(250, Math.min(800, Math.round(250 * Screen.devicePixelRatio)))
            topRadius: 12
            visible: ready
        }
        Item {
            id: overlayHolder
            anchors.fill: parent
        }
    }

    footerData: PreviewBrandFooter {
        id: footerItem
        width: portrait.width
        headline: portrait.headline
        subtitle: portrait.subtitle
        brandIcon: portrait.brandIcon
        brandLabel: portrait.brandLabel
        brandColor: portrait.brandColor
        hasExtra: portrait.hasExtra
    }
}
