pragma ComponentBehavior: Bound

import QtQuick
import Qt5Compat.GraphicalEffects
import Quillo

// A card of fixed width: an optional accent strip, the body and the footer,
// clipped to rounded corners on a white ground with a soft shadow. Clicking
// anywhere runs `tapped`.
Item {
    id: card

    property real cardWidth: 280
    // Negative: none.
    property real fixedHeight: -1
    property real maxHeight: -1
    // Transparent: no strip.
    property color accentColor: "transparent"
    property Component body: null
    property Component footer: null

    signal tapped()

    readonly property real naturalHeight: strip.height + bodyLoader.implicitHeight + footerLoader.implicitHeight

    implicitWidth: cardWidth
    implicitHeight: fixedHeight >= 0 ? fixedHeight
                                     : (maxHeight >= 0 ? Math.min(maxHeight, naturalHeight) : naturalHeight)

    Rectangle {
        // The soft shadow.
        x: 0
        y: 2
        width: card.width
        height: card.height
        radius: 12
        color: "#14000000"
    }

    Item {
        id: content
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: content.width
                height: content.height
                radius: 12
            }
        }

        Rectangle {
            anchors.fill: parent
            color: "white"
        }
        Rectangle {
            id: strip
            width: parent.width
            height: card.accentColor.a > 0 ? 3 : 0
            color: card.accentColor
        }
        Loader {
            id: bodyLoader
            y: strip.height
            width: parent.width
            height: card.fixedHeight >= 0 || card.maxHeight >= 0
                    ? Math.max(0, card.height - strip.height - footerLoader.height)
                    : implicitHeight
            sourceComponent: card.body
        }
        Loader {
            id: footerLoader
            y: card.height - height
            width: parent.width
            height: implicitHeight
            sourceComponent: card.footer
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.color: mouse.containsMouse ? "#d0d0d6" : "#e5e5ea"
        border.width: 1
    }

    MouseArea {
        id: mouse
        objectName: "previewCardTap"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }
}
