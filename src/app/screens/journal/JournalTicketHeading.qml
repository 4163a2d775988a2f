import QtQuick
import Quillo

// A caption of the ticket screens, with an optional count badge after it.
Row {
    id: root
    property string text
    property string badge
    property color tint: "#FFF3E0"
    property color deep: "#E65100"

    spacing: 8
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.Bold
        font.letterSpacing: 0.3
        color: Theme.onSurfaceVariant
    }
    Rectangle {
        visible: root.badge.length > 0
        anchors.verticalCenter: parent.verticalCenter
        width: badgeText.implicitWidth + 14
        height: 22
        radius: 11
        color: root.tint
        Text {
            id: badgeText
            objectName: root.badge.length > 0 ? "ticketAttachmentCount" : ""
            anchors.centerIn: parent
            text: root.badge
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: root.deep
        }
    }
}
