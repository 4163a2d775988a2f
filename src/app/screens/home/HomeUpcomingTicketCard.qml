import QtQuick
import Quillo

// The journal ticket departing soon (or just departed); takes no room
// without one. A tap opens its preview; a departed one can be dismissed.
Item {
    id: root
    required property HomeUpcomingTicketCardModel ticket

    objectName: "homeUpcomingTicketCard"
    visible: root.ticket.shown
    implicitHeight: visible ? card.height + 8 : 0

    Rectangle {
        id: card
        x: 16
        width: root.width - 32
        height: row.implicitHeight + 24
        radius: 20
        border.width: 1
        border.color: root.ticket.borderColor
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "white" }
            GradientStop { position: 0.5; color: root.ticket.softTint }
            GradientStop { position: 1; color: "white" }
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "#10000000"
            visible: tap.pressed
        }
        MouseArea {
            id: tap
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.ticket.open()
        }
        Row {
            id: row
            x: 14
            y: 12
            width: parent.width - 14 - 8
            spacing: 12
            Rectangle {
                width: 42; height: 42; radius: 13
                gradient: Gradient {
                    GradientStop { position: 0; color: String(root.ticket.gradient[0]) }
                    GradientStop { position: 0.5; color: String(root.ticket.gradient[1]) }
                    GradientStop { position: 1; color: String(root.ticket.gradient[2]) }
                }
                AppIcon { anchors.centerIn: parent; name: root.ticket.icon; size: 22; color: "white" }
            }
            Column {
                width: row.width - 42 - 12 - 12 - action.width
                spacing: 0
                Text {
                    textFormat: Text.PlainText
                    objectName: "ticketHeading"
                    text: root.ticket.heading
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    font.letterSpacing: 0.3
                    color: root.ticket.headingColor
                }
                Item { width: 1; height: 2 }
                Text {
                    textFormat: Text.PlainText
                    objectName: "ticketTitle"
                    width: parent.width
                    text: root.ticket.title
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.ExtraBold
                    font.letterSpacing: -0.2
                    color: "#1F2937"
                }
                Item { width: 1; height: 4 }
                Text {
                    textFormat: Text.PlainText
                    objectName: "ticketDetail"
                    width: parent.width
                    text: root.ticket.detail
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: "#757575"
                }
                Item { width: 1; height: 2 }
                Text {
                    textFormat: Text.PlainText
                    objectName: "ticketDate"
                    text: root.ticket.dateText
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    color: "#9E9E9E"
                }
            }
            Item {
                id: action
                width: 32
                height: 32
                AppIconButton {
                    objectName: "ticketDismiss"
                    anchors.fill: parent
                    visible: root.ticket.isPast
                    iconName: "close"
                    iconSize: 20
                    iconColor: "#9E9E9E"
                    tooltip: root.ticket.dismissText
                    onClicked: root.ticket.dismiss()
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: !root.ticket.isPast
                    name: "chevron_right"
                    size: 20
                    color: "#BDBDBD"
                }
            }
        }
    }
}
