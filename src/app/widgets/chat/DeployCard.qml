import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The frosted card of the deploy warning: the status orb and the texts,
// which fold away as `t` goes from 0 (open) to 1 (the pill).
FrostedSurface {
    id: card
    property bool pending: true
    property string title
    property string subtitle
    property real t: 0
    // The widest the card may be now.
    property real maxWidth: 300
    signal tapped()

    readonly property color accent: card.pending ? "#F6B964" : "#5CCBB4"
    readonly property color iconColor: card.pending ? "#E65100" : "#2E7D32"
    readonly property real padH: 14 - 4 * card.t
    readonly property real padV: 14 - 6 * card.t
    readonly property real gap: 12 - 4 * card.t
    readonly property real textRoom: Math.max(0, card.maxWidth - 2 * card.padH - orb.width - card.gap)
    // The texts' width when open: their one-line length, up to the room.
    readonly property real fullTextWidth: Math.min(card.textRoom, Math.ceil(Math.max(
        titleMetrics.advanceWidth, card.subtitle.length > 0 ? subtitleMetrics.advanceWidth : 0)))

    function lerp(a, b) { return a + (b - a) * card.t; }

    objectName: "deployCard"
    // The gap folds away with the texts, so the pill is round around the orb.
    width: 2 * card.padH + orb.width + (card.gap + card.fullTextWidth) * (1 - card.t)
    height: Math.max(orb.height, texts.implicitHeight) + 2 * card.padV
    borderRadius: card.lerp(20, 18)
    blur: card.lerp(10, 6)
    // Enough white under the sheen that the texts stay readable where the
    // backdrop is not blurred (software rendering).
    tint: Qt.rgba(1, 1, 1, 0.6)
    gradient: card.pending ? pendingSheen : successSheen
    borderWidth: 1
    borderColor: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, card.lerp(0.35, 0.5))
    shadowColor: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, card.lerp(0.16, 0.22))
    shadowOffsetY: 4

    Gradient {
        id: pendingSheen
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#FFF8ED" }
        GradientStop { position: 0.5; color: "#FFF3E0" }
        GradientStop { position: 1; color: Qt.rgba(1, 0xEC / 255, 0xB3 / 255, 0.55) }
    }
    Gradient {
        id: successSheen
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#F1FFF6" }
        GradientStop { position: 0.5; color: "#E8F8EE" }
        GradientStop { position: 1; color: "#DFF5EA" }
    }
    TextMetrics {
        id: titleMetrics
        font: titleText.font
        text: card.title
    }
    TextMetrics {
        id: subtitleMetrics
        font: subtitleText.font
        text: card.subtitle
    }

    DeployStatusOrb {
        id: orb
        x: card.padH
        anchors.verticalCenter: parent.verticalCenter
        pending: card.pending
        accent: card.accent
        iconColor: card.iconColor
        diameter: card.lerp(40, 28)
        iconName: card.pending ? "rocket" : "check_circle_outline"
        iconSize: card.lerp(20, 15)
        compact: card.t > 0.85
    }
    Item {
        objectName: "deployTexts"
        x: orb.x + orb.width + card.gap * (1 - card.t)
        anchors.verticalCenter: parent.verticalCenter
        width: card.fullTextWidth * (1 - card.t)
        height: texts.implicitHeight
        clip: true
        opacity: 1 - card.t
        visible: width > 0.5
        Column {
            id: texts
            width: card.fullTextWidth
            spacing: 2
            Text {
                id: titleText
                textFormat: Text.PlainText
                objectName: "deployTitle"
                width: card.fullTextWidth
                wrapMode: Text.Wrap
                maximumLineCount: card.t <= 0.2 ? 2 : 1
                elide: Text.ElideRight
                text: card.title
                color: card.pending ? "#5D4037" : "#1B5E20"
                font.family: Theme.fontFamily
                font.pixelSize: Math.round(card.lerp(14, 12))
                font.weight: Font.Bold
            }
            Text {
                id: subtitleText
                textFormat: Text.PlainText
                objectName: "deploySubtitle"
                visible: card.subtitle.length > 0 && card.t < 0.15
                width: card.fullTextWidth
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: card.subtitle
                color: Qt.rgba(0x6D / 255, 0x4C / 255, 0x41 / 255, 0.82)
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
        }
    }
    MouseArea {
        id: mouse
        objectName: "deployCardTap"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
        ToolTip.visible: mouse.containsMouse
        ToolTip.text: card.title
        ToolTip.delay: 500
    }
}
