import QtQuick
import Quillo

// One open request in the sheet: who asks, and silently decline, decline
// and accept.
Item {
    id: row
    required property var modelData
    required property ConnectionRequestsModel requests

    objectName: "connectionRow_" + modelData.connectionId
    height: 64

    UserAvatar {
        id: avatar
        anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
        user: row.modelData.person
        radius: 22
    }
    Column {
        anchors { left: avatar.right; leftMargin: 12; right: buttons.left }
        anchors.verticalCenter: parent.verticalCenter
        Text {
            textFormat: Text.PlainText
            objectName: "connectionRowName"
            width: parent.width
            elide: Text.ElideRight
            text: row.modelData.displayName
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Text {
            textFormat: Text.PlainText
            text: row.requests.label("wantsToConnect")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.smallSize
            color: Theme.muted
        }
    }
    Row {
        id: buttons
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        AppIconButton {
            objectName: "sheetSilent"
            iconName: "visibility_off"
            iconColor: Theme.muted
            tooltip: row.requests.label("silentlyDecline")
            onClicked: row.requests.answerFromSheet(row.modelData.connectionId, "silent")
        }
        AppIconButton {
            objectName: "sheetDecline"
            iconName: "close"
            iconColor: Theme.onSurface
            tooltip: row.requests.label("decline")
            onClicked: row.requests.answerFromSheet(row.modelData.connectionId, "decline")
        }
        AppIconButton {
            objectName: "sheetAccept"
            iconName: "check_circle_outline"
            iconColor: Theme.primary
            tooltip: row.requests.label("accept")
            onClicked: row.requests.answerFromSheet(row.modelData.connectionId, "accept")
        }
    }
}
