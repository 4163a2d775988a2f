pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// A 250 x 240 card: the picture (a flat grey box while it loads, when it
// fails or when there is none) with overlays, above a brand footer.
FixedSizePreviewCard {
    id: portrait

    property string imageUrl: ""
    property string referer: ""
    property Component overlay: null
    property string headline: ""
    property string subtitle: ""
    property string brandIcon: "link"
    property string brandLabel: ""
    property color brandColor: "#8e8e93"
    property Component extraRow: null

    cardWidth: 250
    fixedHeight: 240
    body: Component {
        Item {
            Rectangle {
                objectName: "portraitPlaceholder"
                anchors.fill: parent
                color: "#e9e9ee"
            }
            OutsidePicture {
                objectName: "portraitPicture"
                anchors.fill: parent
                url: portrait.imageUrl
                referer: portrait.referer
                decodeWidth: Math.max(250, Math.min(800, Math.round(250 * Screen.devicePixelRatio)))
                visible: ready
            }
            Loader {
                anchors.fill: parent
                active: portrait.overlay !== null
                sourceComponent: portrait.overlay
            }
        }
    }
    footer: Component {
        PreviewBrandFooter {
            headline: portrait.headline
            subtitle: portrait.subtitle
            brandIcon: portrait.brandIcon
            brandLabel: portrait.brandLabel
            brandColor: portrait.brandColor
            extraRow: portrait.extraRow
        }
    }
}
