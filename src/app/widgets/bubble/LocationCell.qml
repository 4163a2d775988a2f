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

        objectName: "locationMap"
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

    LiveLocationMapBadge {
        objectName: "liveEndedBadge"
        visible: root.frameless && root.live && !root.active
        x: 8
        y: 8
        text: root.texts.ended
    }

    LiveLocationMapFooter {
        id: footer

        readonly property bool ticking: root.live && root.active && !isNaN(root.content.expiresAt.getTime())

        visible: root.frameless
        anchors.bottom: map.bottom
        width: map.width
        height: implicitHeight

        LiveLocationFooterCaption {
            width: parent.width
            icon: root.live ? "share_location" : "place"
            text: root.live ? (root.active ? root.texts.live : root.texts.liveEnded) : root.content.locationLabel.length > 0 ? root.content.locationLabel : root.texts.location

            LiveLocationRemainingLabel {
                objectName: "liveBubbleRemaining"
                visible: footer.ticking
                width: Math.min(implicitWidth, parent.width)
                remaining: footer.ticking ? root.message.chat.liveRemaining(root.message.messageId, root.content.expiresAt) : null
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }

        trailing: Row {
            spacing: 8

            LiveLocationStopButton {
                objectName: "liveStopChip"
                visible: root.content.liveStoppable
                anchors.verticalCenter: parent.verticalCenter
                label: root.texts.stop
                onTapped: root.message.chat.stopLiveLocation(root.message.messageId)
            }

            // A live share carries its time in the footer, never over the map's corner.
            BubbleMeta {
                visible: root.live && root.message.meta.due && !root.message.meta.empty
                message: root.message
            }

            AppIcon {
                visible: !root.content.liveStoppable && !(root.live && root.message.meta.due && !root.message.meta.empty)
                anchors.verticalCenter: parent.verticalCenter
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
