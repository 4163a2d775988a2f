pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Quillo

// One kitten's health card: name, photo in its glowing circle, the
// statistics tiles and the weekly summary, over a frame coloured by the
// kitten's sex with its watermark and, when a vaccination is due, the
// corner ribbon. Its animations run only while the card is on screen.
Item {
    id: card
    required property int index
    required property string kittenId
    required property string name
    required property color accent
    required property color borderColor
    required property string sexIcon
    required property bool ribbonShown
    required property string ribbonText
    required property color ribbonColor
    required property var dots
    required property var tiles
    required property string weightText
    required property string weightDate
    required property bool diffShown
    required property string diffText
    required property color diffColor
    required property string sinceText
    required property var vitalsLines
    required property string photoUrl
    required property string avatarInitial
    required property string summaryTitle
    required property bool summaryHasText
    required property var summaryLines
    required property string summaryByline
    required property string summaryPlaceholder

    property KittenHealthListScreenModel screen
    // The visible part of the scroll view, in the layout's coordinates.
    property real viewportTop: 0
    property real viewportHeight: 0

    // Not "onScreen": QML reads a name of "on" and a capital as a signal
    // handler, and such a binding is never evaluated.
    readonly property bool inView: card.visible && card.y + card.height > card.viewportTop
                                   && card.y < card.viewportTop + card.viewportHeight
    property bool hovered: false
    property bool pressed: false
    // The stagger has passed.
    property bool entered: false
    property real glow

    objectName: "kittenHealthCard"

    function tint(c: color, a: real): color { return Qt.rgba(c.r, c.g, c.b, a) }
    implicitHeight: content.implicitHeight + 24

    // The entrance (and with it the tiles' and dots') plays when the card
    // first comes into view: a card below the fold waits for the scroll.
    Timer {
        id: stagger
        interval: card.index * 70
        running: card.inView && !card.entered
        onTriggered: card.entered = true
    }

    SequentialAnimation on glow {
        running: card.inView
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 2400 }
        NumberAnimation { from: 1; to: 0; duration: 2400 }
    }

    Item {
        id: body
        objectName: "kittenHealthCardBody"
        width: card.width
        height: card.height
        opacity: card.entered ? 1 : 0
        transform: [
            Translate {
                y: card.entered ? 0 : 0.08 * card.height
                Behavior on y { NumberAnimation { duration: 520; easing.type: Easing.OutCubic } }
            },
            Translate {
                y: card.hovered ? -4 : 0
                Behavior on y { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
            },
            Scale {
                origin.x: card.width / 2
                origin.y: card.height / 2
                xScale: card.pressed ? 0.98 : 1
                yScale: xScale
                Behavior on xScale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
            }
        ]
        Behavior on opacity { NumberAnimation { duration: 520; easing.type: Easing.OutCubic } }

        RectangularGlow {
            anchors.fill: frame
            anchors.topMargin: card.hovered ? 10 : 4
            anchors.bottomMargin: card.hovered ? -10 : -4
            glowRadius: card.hovered ? 11 : 6
            spread: 0
            cornerRadius: 18 + glowRadius
            color: card.tint(card.accent, card.hovered ? 0.22 : 0.10)
        }

        Rectangle { id: shape; anchors.fill: parent; radius: 18; visible: false }
        LinearGradient {
            id: frame
            anchors.fill: parent
            source: shape
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop { position: 0; color: "white" }
                GradientStop { position: 0.5; color: "#F8FAFC" }
                GradientStop { position: 1; color: card.tint(card.accent, 0.12) }
            }
        }

        // Watermark and ribbon, cut by the frame's inner corners.
        Item {
            id: decor
            anchors.fill: parent
            anchors.margins: 2
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle { width: decor.width; height: decor.height; radius: 16 }
            }
            AppIcon {
                objectName: "kittenHealthWatermark"
                visible: card.sexIcon !== ""
                name: card.sexIcon
                size: 110
                x: decor.width - 110 + 12
                y: decor.height - 110 + 12
                color: card.tint(card.accent, 0.07)
            }
            Rectangle {
                objectName: "kittenHealthRibbon"
                visible: card.ribbonShown
                width: ribbonLabel.implicitWidth + 48
                height: ribbonLabel.implicitHeight + 4
                x: decor.width - width + 32
                y: 10
                rotation: 45
                color: card.ribbonColor
                Text {
                    id: ribbonLabel
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: card.ribbonText
                    font.family: Theme.fontFamily
                    font.pixelSize: 8
                    font.bold: true
                    color: "white"
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 18
            color: "transparent"
            border.width: 2
            border.color: card.borderColor
        }

        Column {
            id: content
            x: 12
            y: 12
            width: card.width - 24
            Text {
                objectName: "kittenHealthCardName"
                width: content.width
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                text: card.name
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.ExtraBold
                font.letterSpacing: -0.3
                color: "#1F2937"
            }
            Item { width: 1; height: 8 }
            Item {
                width: content.width
                height: 84
                RectangularGlow {
                    readonly property real x85: 0.85 + 0.15 * card.glow
                    anchors.fill: circle
                    glowRadius: 9 * x85
                    spread: 0.1 * x85
                    cornerRadius: 42 + glowRadius
                    color: card.tint(card.accent, 0.18 * x85)
                }
                Rectangle {
                    id: circle
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 84
                    height: 84
                    radius: 42
                    color: "white"
                }
                KittenHealthAvatar {
                    anchors.centerIn: circle
                    size: 72
                    radius: 14
                    photoUrl: card.photoUrl
                    initial: card.avatarInitial
                }
            }
            Item { width: 1; height: 10 }
            KittenHealthStatsGrid {
                width: content.width
                cardIndex: card.index
                entered: card.entered
                tiles: card.tiles
                dots: card.dots
                weightText: card.weightText
                weightDate: card.weightDate
                diffShown: card.diffShown
                diffText: card.diffText
                diffColor: card.diffColor
                sinceText: card.sinceText
                vitalsLines: card.vitalsLines
            }
            Item { width: 1; height: 10 }
            KittenHealthSummaryBox {
                width: content.width
                accent: card.accent
                title: card.summaryTitle
                hasText: card.summaryHasText
                lines: card.summaryLines
                byline: card.summaryByline
                placeholder: card.summaryPlaceholder
            }
        }
    }

    MouseArea {
        objectName: "kittenHealthCardTap"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: card.hovered = true
        onExited: card.hovered = false
        onPressed: card.pressed = true
        onReleased: card.pressed = false
        onCanceled: card.pressed = false
        onClicked: if (card.screen) card.screen.openKitten(card.index)
    }
}
