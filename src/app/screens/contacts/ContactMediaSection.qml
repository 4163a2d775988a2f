pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// "ALL MEDIA": a loader, an empty note, or four tiles with the rest count and
// the card with the space the chat's media take on this device.
Column {
    id: root
    required property ContactInfoScreenModel model
    readonly property bool hasItems: root.model.mediaState === "data"
    spacing: 8

    Item {
        objectName: "mediaHeader"
        width: parent.width
        height: 28
        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
            text: root.model.texts.allMedia
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.bold: true
            font.letterSpacing: 1.2
            color: "#8E8E93"
        }
        Row {
            visible: root.hasItems
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                objectName: "seeAll"
                anchors.verticalCenter: parent.verticalCenter
                text: root.model.texts.seeAll
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.primary
            }
            AppIcon { name: "chevron_right"; size: 18; color: Theme.primary }
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.hasItems
            onClicked: root.model.openMediaGallery()
        }
    }
    InfoCard {
        visible: root.model.mediaState === "loading"
        Item {
            width: parent.width
            height: 72
            AppLoader { anchors.centerIn: parent; size: 28; spectacular: true }
        }
    }
    InfoCard {
        visible: root.model.mediaState === "empty"
        Text {
            textFormat: Text.PlainText
            objectName: "noMediaNote"
            width: parent.width
            padding: 16
            wrapMode: Text.Wrap
            text: root.model.texts.noMedia
            font.family: Theme.fontFamily
            font.pixelSize: 14
            color: "#8E8E93"
        }
    }
    InfoCard {
        visible: root.hasItems
        Item {
            width: parent.width
            height: 104
            Flickable {
                anchors { fill: parent; margins: 12 }
                contentWidth: tiles.width
                flickableDirection: Flickable.HorizontalFlick
                clip: true
                Row {
                    id: tiles
                    spacing: 8
                    Repeater {
                        model: root.model.mediaTiles
                        delegate: Rectangle {
                            id: tile
                            required property var modelData
                            required property int index
                            objectName: "mediaTile"
                            width: 80; height: 80; radius: 10
                            color: Theme.surfaceContainerHigh
                            clip: true
                            Image {
                                anchors.fill: parent
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                sourceSize.width: 160
                                source: tile.modelData.thumbUrl !== ""
                                        ? MediaImages.url(tile.modelData.thumbUrl, MediaImages.generation) : ""
                            }
                            AppIcon {
                                visible: tile.modelData.type === "video"
                                anchors.centerIn: parent
                                name: "play_circle"
                                size: 28
                                color: "white"
                            }
                            Rectangle {
                                objectName: "mediaRest"
                                visible: tile.index === 3 && root.model.mediaRest > 0
                                anchors.fill: parent
                                color: Qt.rgba(0, 0, 0, 0.54)
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.centerIn: parent
                                    text: "+" + root.model.mediaRest
                                    color: "white"
                                    font.pixelSize: 16
                                    font.bold: true
                                }
                            }
                        }
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.model.openMediaGallery()
            }
        }
    }
    InfoCard {
        objectName: "cacheCard"
        visible: root.hasItems
        InfoRow {
            width: parent.width
            iconName: "storage"
            title: root.model.texts.cachedHere
            subtitle: root.model.cacheText
            enabled: false
            opacity: 1
        }
        InfoRow {
            objectName: "deleteAllMediaRow"
            width: parent.width
            enabled: !root.model.deletingMedia
            iconName: "delete_outline"
            accent: "#D32F2F"
            title: root.model.texts.deleteAllMedia
            onClicked: root.model.deleteAllMedia()
        }
    }
}
