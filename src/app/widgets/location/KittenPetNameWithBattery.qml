import QtQuick
import Quillo

// A pet's name, then its battery (the icon in the level's colour with an
// amber bolt while charging, and the percent) and an optional suffix, on one
// line: the suffix gives way first, then the name, each cut with an ellipsis.
Item {
    id: root
    // kittenPetNameWithBattery: {name, battery, batteryColor, batteryAlert,
    // charging, suffix, suffixIcon}
    property var line: ({})
    property real pointSize: 14
    property int weight: Font.DemiBold
    property color color: "#1F1B2E"

    readonly property bool hasBattery: (root.line.battery ?? "") !== ""
    readonly property bool hasSuffix: (root.line.suffix ?? "") !== ""

    implicitWidth: name.implicitWidth + battery.implicitWidth + suffix.implicitWidth
    implicitHeight: name.implicitHeight
    clip: true

    Row {
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height

        Text {
            id: name
            objectName: "kittenPetName"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, root.width - battery.implicitWidth))
            textFormat: Text.PlainText
            text: root.line.name ?? ""
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pointSize: root.pointSize
            font.weight: root.weight
            color: root.color
        }

        Row {
            id: battery
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasBattery
            width: visible ? implicitWidth : 0

            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: " - "
                font.family: Theme.fontFamily
                font.pointSize: root.pointSize
                font.weight: Font.Medium
                color: root.color
            }
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 15
                height: 15
                AppIcon {
                    objectName: root.line.batteryAlert ? "kittenBatteryAlertIcon" : "kittenBatteryIcon"
                    name: root.line.batteryAlert ? "battery_alert" : "battery_full"
                    size: 15
                    color: root.line.batteryColor ?? "transparent"
                }
                AppIcon {
                    objectName: "kittenBatteryChargingBolt"
                    visible: root.line.charging === true
                    x: 8
                    y: -2
                    name: "bolt"
                    size: 9
                    color: "#FFB300"
                }
            }
            Text {
                objectName: "kittenBatteryPercent"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: (root.line.battery ?? "") + "%"
                font.family: Theme.fontFamily
                font.pointSize: root.pointSize - 1
                font.weight: root.weight
                color: "black"
            }
        }

        Row {
            id: suffix
            anchors.verticalCenter: parent.verticalCenter
            // What the name and battery leave of the line.
            readonly property real room: Math.max(0, root.width - name.width - battery.width)
            visible: root.hasSuffix && room > 0
            clip: true

            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: " - "
                font.family: Theme.fontFamily
                font.pointSize: root.pointSize
                font.weight: Font.Medium
                color: root.color
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: (root.line.suffixIcon ?? "") !== ""
                name: root.line.suffixIcon ?? ""
                size: 13
                color: "#2196F3"
            }
            Text {
                objectName: "kittenPetNameSuffix"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, suffix.room - x))
                textFormat: Text.PlainText
                text: root.line.suffix ?? ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pointSize: root.pointSize - 1
                font.weight: Font.Medium
                color: "#5F5B6B"
            }
        }
    }
}
