pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes

// The card of figures at the top of a data screen's period page: an optional
// header, then the figures (normally KelvixDataSummaryStat tiles) side by
// side in equal shares with a thin rule between neighbours.
Item {
    id: card
    objectName: "kelvixDataSummaryCard"

    property color accent: "#6FB1F0"
    // Items shown above the figures; none for a card of figures only.
    property alias header: headerSlot.data
    // False hides the header and its gap (a page without today's figure).
    property bool headerShown: true
    // The figures, left to right.
    default property alias stats: statsRow.data

    readonly property int statCount: statsRow.visibleChildren.length
    readonly property real cardRadius: 16

    implicitHeight: content.implicitHeight + 32

    // The soft shadow, in the accent.
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        anchors.leftMargin: 1
        anchors.rightMargin: -1
        radius: card.cardRadius
        color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.08)
    }

    // Rounded box with a corner-to-corner tint: accent at the top left
    // fading to white at the bottom right.
    Shape {
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            id: outline
            readonly property real w: card.width - 1
            readonly property real h: card.height - 1
            readonly property real r: card.cardRadius
            strokeWidth: 1
            strokeColor: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.22)
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: card.width; y2: card.height
                GradientStop { position: 0; color: Qt.tint("white", Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.08)) }
                GradientStop { position: 1; color: "white" }
            }
            startX: 0.5 + r; startY: 0.5
            PathLine { x: 0.5 + outline.w - outline.r; y: 0.5 }
            PathArc { x: 0.5 + outline.w; y: 0.5 + outline.r; radiusX: outline.r; radiusY: outline.r }
            PathLine { x: 0.5 + outline.w; y: 0.5 + outline.h - outline.r }
            PathArc { x: 0.5 + outline.w - outline.r; y: 0.5 + outline.h; radiusX: outline.r; radiusY: outline.r }
            PathLine { x: 0.5 + outline.r; y: 0.5 + outline.h }
            PathArc { x: 0.5; y: 0.5 + outline.h - outline.r; radiusX: outline.r; radiusY: outline.r }
            PathLine { x: 0.5; y: 0.5 + outline.r }
            PathArc { x: 0.5 + outline.r; y: 0.5; radiusX: outline.r; radiusY: outline.r }
        }
    }

    Column {
        id: content
        x: 16
        y: 16
        width: card.width - 32
        spacing: 0

        Column {
            id: headerSlot
            objectName: "kelvixSummaryHeader"
            width: parent.width
            visible: card.headerShown && children.length > 0
        }
        Item {
            width: 1
            height: headerSlot.visible ? 12 : 0
        }

        Item {
            width: parent.width
            height: statsRow.implicitHeight

            RowLayout {
                id: statsRow
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 0
            }

            // Rules between neighbouring figures, each centred on the border
            // of two equal shares.
            Repeater {
                model: Math.max(0, card.statCount - 1)
                Rectangle {
                    required property int index
                    objectName: "kelvixSummarySeparator"
                    x: Math.round((index + 1) * statsRow.width / card.statCount)
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: 40
                    color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.15)
                }
            }
        }
    }
}
