pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The contact page's top: the picture (one chosen on this device wins), the
// camera badge, the name and the presence, battery and client lines.
Column {
    id: root
    required property ContactInfoScreenModel model
    spacing: 6

    Item {
        width: parent.width
        height: 112
        UserAvatar {
            id: avatar
            objectName: "contactAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.model.user
            radius: 56
            showOnline: false
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.model.openAvatar()
            }
        }
        Rectangle {
            objectName: "cameraBadge"
            visible: !root.model.isBot
            width: 34; height: 34; radius: 17
            x: avatar.x + avatar.width - width
            y: avatar.y + avatar.height - height
            color: Theme.primary
            border.color: "white"
            border.width: 2
            opacity: root.model.busy ? 0.5 : 1
            AppIcon { anchors.centerIn: parent; name: "photo_camera"; size: 16; color: "white" }
            MouseArea {
                anchors.fill: parent
                enabled: !root.model.busy
                cursorShape: Qt.PointingHandCursor
                onClicked: root.model.changeAvatar()
            }
        }
    }
    Text {
        textFormat: Text.PlainText
        objectName: "contactName"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: root.model.displayName
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pixelSize: 26
        font.bold: true
        color: Theme.onSurface
    }
    Text {
        textFormat: Text.PlainText
        objectName: "presenceLine"
        visible: text !== ""
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: root.model.presenceText
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: root.model.presenceOnline ? Font.DemiBold : Font.Normal
        color: root.model.presenceOnline ? "#5CCBB4" : "#9A93B5"
    }
    Row {
        objectName: "batteryLine"
        visible: root.model.batteryVisible
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Item {
            width: 18; height: 18
            anchors.verticalCenter: parent.verticalCenter
            AppIcon {
                objectName: root.model.batteryAlert ? "batteryAlertIcon" : "batteryFullIcon"
                name: root.model.batteryAlert ? "battery_alert" : "battery_full"
                size: 18
                color: root.model.batteryColor
            }
            AppIcon {
                objectName: "chargingBolt"
                visible: root.model.batteryCharging
                x: 18 - 12 + 5; y: -6
                name: "bolt"
                size: 12
                color: "#FFB300"
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: root.model.batteryText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
            color: root.model.batteryColor
        }
    }
    Text {
        textFormat: Text.PlainText
        objectName: "clientsHeader"
        visible: root.model.clientsHeaderVisible
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: root.model.texts.activeClients
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: "#8E8E93"
    }
    Text {
        textFormat: Text.PlainText
        objectName: "clientsLine"
        visible: text !== ""
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.model.clientsText
        font.family: "monospace"
        font.pixelSize: 13
        font.weight: Font.Medium
        color: "#3C3C43"
    }
}
