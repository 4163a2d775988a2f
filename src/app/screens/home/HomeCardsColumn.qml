import QtQuick
import Quillo

// Inline components here are handed to loaders, which a bound component
// refuses; their lookups of `root` resolve through this file's context at run
// time, which the linter cannot follow.
// qmllint disable unqualified

// The empty home's cards in their order; each decides whether it shows
// anything, and the column is only as tall as they are.
Column {
    id: root
    required property HomeScreenModel home
    readonly property HomeCardsModel cards: home.cards

    objectName: "homeCards"

    // Connection requests from others.
    HomeCard {
        objectName: "connectionRequestsBanner"
        width: root.width
        visible: root.home.tab.requestsText !== ""
        height: visible ? implicitHeight : 0
        tappable: true
        tint: "#147C6FF0"
        borderColor: "transparent"
        onTapped: root.home.connections.openIncomingSheet()
        Row {
            width: parent.width
            spacing: 12
            AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "person_add"; size: 22; color: "#7C6FF0" }
            Text {
                textFormat: Text.PlainText
                objectName: "connectionRequestsText"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 22 - 20 - 24
                text: root.home.tab.requestsText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: "#1F2937"
            }
            AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "chevron_right"; size: 20; color: "#9E9E9E" }
        }
    }

    // Issues the device recorded.
    HomeCard {
        objectName: "issuesHomeBanner"
        width: root.width
        visible: root.cards.issuesText !== ""
        height: visible ? implicitHeight : 0
        tappable: true
        tint: "#FFF8EC"
        borderColor: "#FCE7C3"
        onTapped: root.cards.openIssueLog()
        Row {
            width: parent.width
            spacing: 12
            Rectangle {
                width: 34; height: 34; radius: 10
                color: "#FFE2A8"
                AppIcon { anchors.centerIn: parent; name: "warning_amber"; size: 20; color: "#B26A00" }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "issuesText"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 34 - 20 - 24
                text: root.cards.issuesText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: "#5D4037"
            }
            AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "chevron_right"; size: 20; color: "#BCAAA4" }
        }
    }

    HomeUpcomingTicketCard {
        width: root.width
        ticket: root.home.ticket
    }

    Loader {
        width: root.width
        active: root.cards.showKittenTrackerSlot
        visible: active
        sourceComponent: KittenTrackingCard {
            loading: root.cards.kittenCardLoading
            healthCardBelow: root.cards.showHealthCard
            card: root.home.kittens
        }
    }
    Loader {
        objectName: "homeHealthSlot"
        width: root.width
        active: root.cards.showHealthCard
        visible: active
        sourceComponent: KittenWeightDiffCard { card: root.home.weightDiffs }
    }
    AppUpdateHomeCard { width: root.width }

    Loader {
        objectName: "homeStatsBarSlot"
        width: root.width
        active: root.cards.showActivityCard
        visible: active
        sourceComponent: HomeStatsBar { cards: root.cards }
    }

    Loader {
        objectName: "newGroupActionSlot"
        width: root.width
        active: root.cards.showGroupChatCard
        visible: active
        sourceComponent: HomeCard {
            objectName: "newGroupAction"
            tappable: true
            onTapped: root.home.openNewGroup()
            Row {
                width: parent.width
                spacing: 14
                Rectangle {
                    width: 40; height: 40; radius: 12
                    color: "#EDE9FF"
                    AppIcon { anchors.centerIn: parent; name: "group_add"; size: 22; color: "#7C6FF0" }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 40 - 22 - 28
                    spacing: 2
                    Text {
                        textFormat: Text.PlainText
                        objectName: "newGroupTitle"
                        width: parent.width
                        text: root.cards.newGroupTitle
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        color: "#1F2937"
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: root.cards.newGroupBody
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        color: "#6B7280"
                    }
                }
                AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "arrow_forward"; size: 20; color: "#9CA3AF" }
            }
        }
    }
}
// qmllint enable unqualified
