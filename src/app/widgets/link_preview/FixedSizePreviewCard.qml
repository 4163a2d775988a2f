import QtQuick
import Quillo

// A card of fixed width: an optional accent strip, the body and the footer,
// on a white ground with rounded corners and a soft shadow (pictures round
// their own corners). Clicking
// anywhere runs `tapped`.
Item {
    id: card

    property real cardWidth: 280
    // Negative: none.
    property real fixedHeight: -1
    property real maxHeight: -1
    // Transparent: no strip.
    property color accentColor: "transparent"
    // The body's items (children of the card) and the footer's.
    default property alias bodyData: bodyHolder.data
    property alias footerData: footerHolder.data

    signal tapped()

    readonly property real naturalHeight: strip.height + bodyHolder.implicitHeight + footerHolder.implicitHeight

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

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "white"
        }
        Rectangle {
            id: strip
            width: parent.width
            height: card.accentColor.a > 0 ? 3 : 0
            color: "transparent"
            clip: true
            // Rounded at the top only: the top of a rounded bar.
            Rectangle {
                width: parent.width
                height: 24
                radius: 12
                color: card.accentColor
            }
        }
        Item {
            id: bodyHolder
            y: strip.height
            width: parent.width
            implicitHeight: childrenRect.height
            height: card.fixedHeight >= 0 || card.maxHeight >= 0
                    ? Math.max(0, card.height - strip.height - footerHolder.height)
                    : implicitHeight
            clip: true
        }
        Item {
            id: footerHolder
            y: card.height - height
            width: parent.width
            implicitHeight: childrenRect.height
            height: implicitHeight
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
