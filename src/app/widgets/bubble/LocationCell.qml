import QtQuick
import Quillo

// A shared place: a map 240 by 140 with its label under it (framed), or a
// 182 by 160 map with a footer caption (frameless), where a live share shows
// what is left of it, a stop chip for its sender and its time.
Item {
    id: root

    property var message
    property bool frameless: false

    signal opened

    readonly property var content: message.content
    readonly property var texts: message.chat.texts
    readonly property bool live: content.live
    readonly property bool active: content.liveActive

    implicitWidth: frameless ? 182 : 240
    implicitHeight: frameless ? 160 : 140 + 6 + labelRow.implicitHeight

    StaticLocationMap {
        id: map

        width: parent.width
        height: root.frameless ? 160 : 140
        latitude: root.content.lat
        longitude: root.content.lng
        topLeftRadius: root.frameless ? root.message.bubble.radii.topLeft : 10
        topRightRadius: root.frameless ? root.message.bubble.radii.topRight : 10
        bottomRightRadius: root.frameless ? root.message.bubble.radii.bottomRight : 10
        bottomLeftRadius: root.frameless ? root.message.bubble.radii.bottomLeft : 10
    }

    AppIcon {
        visible: !root.frameless
        x: map.width - width - 8
        y: map.height - height - 8
        name: "open_in_full"
        size: 16
        color: Qt.rgba(1, 1, 1, 0.9)
    }

    Row {
        id: labelRow

        visible: !root.frameless
        y: 146
        spacing: 4

        AppIcon {
            name: "place"
            size: 14
            color: Theme.onSurface
        }

        Text {
            textFormat: Text.PlainText
            width: Math.min(implicitWidth, root.width - 18)
            text: root.content.locationLabel.length > 0 ? root.content.locationLabel : root.texts.location
            font.pixelSize: 13
            font.weight: Font.Medium
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.onSurface
        }
    }

    Rectangle {
        objectName: "liveEndedBadge"
        visible: root.frameless && root.live && !root.active
        x: 8
        y: 8
        width: endedText.implicitWidth + 16
        height: 20
        radius: 10
        color: Qt.rgba(0, 0, 0, 0.55)

        Text {
            textFormat: Text.PlainText
            id: endedText

            anchors.centerIn: parent
            text: root.texts.ended
            color: "white"
            font.pixelSize: 10
            font.bold: true
        }
    }

    Rectangle {
        id: footer

        visible: root.frameless
        anchors.bottom: map.bottom
        width: map.width
        height: 34
        gradient: Gradient {
            GradientStop {
                position: 0
                color: "transparent"
            }
            GradientStop {
                position: 1
                color: Qt.rgba(0, 0, 0, 0.6)
            }
        }

        Row {
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.live ? "share_location" : "place"
                size: 14
                color: "white"
            }

            LiveLocationRemainingLabel {
                visible: root.live && root.active && !isNaN(root.content.expiresAt.getTime())
                expiresAt: root.content.expiresAt
                color: "white"
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }

            Text {
                textFormat: Text.PlainText
                objectName: "locationCaption"
                visible: !(root.live && root.active && !isNaN(root.content.expiresAt.getTime()))
                width: Math.min(implicitWidth, 100)
                text: root.live ? (root.active ? root.texts.live : root.texts.liveEnded) : root.content.locationLabel.length > 0 ? root.content.locationLabel : root.texts.location
                color: "white"
                font.pixelSize: 12
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Rectangle {
                objectName: "liveStopChip"
                visible: root.content.liveStoppable
                width: stopText.implicitWidth + 14
                height: 20
                radius: 10
                color: "#E05252"

                Text {
                    textFormat: Text.PlainText
                    id: stopText

                    anchors.centerIn: parent
                    text: root.texts.stop
                    color: "white"
                    font.pixelSize: 11
                    font.bold: true
                }

                TapHandler {
                    onTapped: root.message.chat.stopLiveLocation(root.message.messageId)
                }
            }

            // A live share carries its time in the footer, never over the map's corner.
            BubbleMeta {
                visible: root.live && root.message.meta.due && !root.message.meta.empty
                message: root.message
            }

            AppIcon {
                visible: !root.content.liveStoppable && !(root.live && root.message.meta.due && !root.message.meta.empty)
                name: "open_in_full"
                size: 15
                color: Qt.rgba(1, 1, 1, 0.9)
            }
        }
    }

    TapHandler {
        onTapped: root.message.chat.openLocation(root.message.messageId)
    }
}
