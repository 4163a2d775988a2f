import QtQuick
import Quillo

// Inline components here are handed to loaders, which a bound component
// refuses; their lookups of `root` resolve through this file's context at run
// time, which the linter cannot follow.
// qmllint disable unqualified

// The server's activity figures: a skeleton while they load (nothing while
// offline), an empty frame when they failed, else the chips, faded in once.
Item {
    id: root
    required property HomeCardsModel cards

    objectName: "homeStatsBar"
    implicitHeight: root.cards.statsStatus === "loading" && !root.cards.offline
                    ? placeholder.implicitHeight : frame.implicitHeight
    Component.onCompleted: root.cards.loadStats()

    HomeStatsBarPlaceholder {
        id: placeholder
        width: root.width
        visible: root.cards.statsStatus === "loading" && !root.cards.offline
    }
    HomeCard {
        id: frame
        width: root.width
        visible: !placeholder.visible
        implicitHeight: root.cards.statsStatus === "data" ? fade.implicitHeight + 28 + 8 : 56
        Loader {
            id: fade
            width: parent.width
            active: root.cards.statsStatus === "data"
            sourceComponent: HomeContentFadeIn {
                width: parent ? parent.width : 0
                Column {
                    width: parent.width
                    spacing: 10
                    Text {
                        textFormat: Text.PlainText
                        text: root.cards.activityTitle
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.Bold
                        font.letterSpacing: 0.8
                        color: "#6B7280"
                    }
                    Flow {
                        objectName: "activityChips"
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: root.cards.activityChips
                            Rectangle {
                                id: chip
                                required property var modelData
                                objectName: "activityChip"
                                property string label: modelData.label
                                height: 30
                                width: chipRow.implicitWidth + 20
                                radius: 15
                                color: modelData.tint
                                Row {
                                    id: chipRow
                                    anchors.centerIn: parent
                                    spacing: 6
                                    AppIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: chip.modelData.icon
                                        size: 16
                                        color: chip.modelData.color
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: chip.modelData.label
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 13
                                        font.weight: Font.DemiBold
                                        color: chip.modelData.color
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
// qmllint enable unqualified
