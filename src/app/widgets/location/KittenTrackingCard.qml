pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The home card of the household's collar cats: one row per cat with its
// photo (ringed red while outside its safe area), battery, zone and
// activity, today's walk, its activity mark and its collar, and a "LIVE"
// pill while any cat is tracked live. A click or Enter opens the live map.
// While the first pet list is on its way the card's skeleton shows; its
// loader turns only then, since a loader turning on a settled home would
// redraw the window for ever.
Item {
    id: root
    property bool loading: false
    // The pet-health card follows right below: the corners and gap narrow.
    property bool healthCardBelow: false
    property KittenHomeCardModel card

    readonly property bool cardShown: !root.loading && root.card !== null && root.card.shown
    readonly property real marginBottom: healthCardBelow ? 4 : 8

    objectName: "kittenTrackingCard"
    implicitHeight: root.loading ? placeholder.implicitHeight
                                 : root.cardShown ? surface.height + root.marginBottom : 0

    HomeKittenCardPlaceholder {
        id: placeholder
        width: root.width
        visible: root.loading
        loading: root.loading
        healthCardBelow: root.healthCardBelow
    }

    onCardShownChanged: if (root.cardShown) root.card.cardShown()
    Component.onCompleted: if (root.cardShown) root.card.cardShown()

    RoundedMediaPicture {
        id: surface
        objectName: "kittenHomeCard"
        visible: root.cardShown
        x: 16
        width: root.width - 32
        height: content.implicitHeight
        background: "white"
        outline: "#EDEAF6"
        topLeftRadius: 20
        topRightRadius: 20
        bottomLeftRadius: root.healthCardBelow ? 4 : 20
        bottomRightRadius: root.healthCardBelow ? 4 : 20
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: root.card ? root.card.accessibleName : ""
        Keys.onReturnPressed: root.card.open()
        Keys.onEnterPressed: root.card.open()
        Keys.onSpacePressed: root.card.open()

        NumberAnimation on opacity { from: 0; to: 1; duration: 300 }

        // A faint light-blue band across the white, kept clear of the
        // rounded corners.
        Rectangle {
            x: 20
            y: 1
            width: parent.width - 40
            height: parent.height - 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "white" }
                GradientStop { position: 0.28; color: "#E8F4FA" }
                GradientStop { position: 1; color: "white" }
            }
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            visible: surface.activeFocus
            color: "transparent"
            border.color: Theme.primary
            border.width: 2
            radius: 22
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.card.open()
        }

        Column {
            id: content
            x: 14
            width: parent.width - 28
            topPadding: 12
            bottomPadding: 8
            spacing: 6

            Item {
                width: parent.width
                height: Math.max(heading.implicitHeight, livePill.height)
                Text {
                    id: heading
                    objectName: "kittenHomeCardTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: root.card ? root.card.title : ""
                    font.family: Theme.fontFamily
                    font.pointSize: 10
                    font.bold: true
                    font.letterSpacing: 1.2
                    color: "#8A7FC2"
                }
                Rectangle {
                    id: livePill
                    objectName: "kittenHomeLivePill"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    visible: root.card !== null && root.card.live
                    width: liveLabel.implicitWidth + 14
                    height: liveLabel.implicitHeight + 4
                    radius: 10
                    color: "#FFE8EC"
                    Text {
                        id: liveLabel
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: root.card ? root.card.liveText : ""
                        font.family: Theme.fontFamily
                        font.pointSize: 10
                        font.weight: Font.ExtraBold
                        color: "#E91E63"
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 4
                Repeater {
                    model: root.card ? root.card.rows : []
                    delegate: Item {
                        id: petRow
                        required property var modelData
                        objectName: "kittenHomeRow_" + modelData.id
                        width: parent.width
                        height: Math.max(photoRing.height, lines.implicitHeight, device.implicitHeight)

                        Rectangle {
                            id: photoRing
                            objectName: "kittenHomePhotoRing"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 48
                            height: 48
                            radius: 24
                            color: "transparent"
                            border.width: 3
                            border.color: petRow.modelData.outside ? "#D32F2F" : "transparent"

                            Rectangle {
                                anchors.centerIn: parent
                                width: 42
                                height: 42
                                radius: 21
                                color: petRow.modelData.pastel
                                Text {
                                    objectName: "kittenHomeInitial"
                                    anchors.centerIn: parent
                                    visible: !photo.visible
                                    textFormat: Text.PlainText
                                    text: petRow.modelData.initial
                                    font.family: Theme.fontFamily
                                    font.pointSize: 16.8
                                    font.bold: true
                                    color: "#5B4B9E"
                                }
                                CirclePicture {
                                    id: photo
                                    anchors.fill: parent
                                    visible: petRow.modelData.photo !== "" && status === CirclePicture.Ready
                                    decodeWidth: 84
                                    source: petRow.modelData.photo !== ""
                                            ? MediaImages.url(petRow.modelData.photo, MediaImages.generation) : ""
                                }
                            }
                        }

                        Column {
                            id: lines
                            anchors { left: photoRing.right; leftMargin: 10; right: activity.left;
                                      rightMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 1
                            KittenPetNameWithBattery {
                                width: parent.width
                                height: implicitHeight
                                line: petRow.modelData.nameLine
                            }
                            KittenPetZoneActivityLine {
                                width: parent.width
                                height: implicitHeight
                                line: petRow.modelData.zoneLine
                                pointSize: 12
                                activityColor: "#8A7FC2"
                            }
                            Text {
                                objectName: "kittenHomeWalk"
                                visible: text !== ""
                                width: parent.width
                                textFormat: Text.PlainText
                                text: petRow.modelData.walk
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pointSize: 11
                                font.weight: Font.DemiBold
                                color: "#6B5FC0"
                            }
                        }

                        KittenHomeActivityIcon {
                            id: activity
                            anchors { right: device.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            width: implicitWidth
                            height: implicitHeight
                            kind: petRow.modelData.activity
                            emoji: petRow.modelData.emoji
                        }

                        KittenTrackerDeviceColumn {
                            id: device
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            device: petRow.modelData.device
                        }
                    }
                }
            }
        }
    }
}
