pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The server's live status and the persona's token use. As a page it goes
// back through the navigator; in the home's Server tab (`hasBackAction`) its
// back button asks the home to return to the home tab.
Rectangle {
    id: root
    required property StatsScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    property bool hasBackAction: false
    readonly property string title: root.texts.title
    signal backRequested()

    objectName: "statsScreen"
    color: root.model.embedded ? "white" : "#FBFAFF"

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: root.model.embedded ? "white" : Theme.appBarBackground
        AppIconButton {
            id: back
            objectName: "statsBack"
            visible: root.hasBackAction || (root.navigator !== null && root.navigator.canPop)
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            onClicked: {
                if (root.hasBackAction)
                    root.backRequested();
                else if (root.navigator)
                    root.navigator.popAppRoute();
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "statsTitle"
            anchors { left: back.visible ? back.right : parent.left; leftMargin: back.visible ? 8 : 16; verticalCenter: parent.verticalCenter }
            text: root.texts.title
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
    }

    QuilloRefreshIndicator {
        id: refresher
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        flickable: list
        onRefreshRequested: {
            root.model.refresh();
            refresher.finishRefresh();
        }

        Flickable {
            id: list
            anchors.fill: parent
            contentHeight: body.implicitHeight + 12 + 32
            clip: true

            Column {
                id: body
                x: 16
                y: 12
                width: list.width - 32
                spacing: 10

                StatsSectionLabel { text: root.texts.service }
                StatsGrid {
                    objectName: "statsStatusGrid"
                    width: body.width
                    visible: root.model.statusState === "data"
                    cards: root.model.statusCards
                }
                StatsNoticeCard {
                    objectName: "statsStatusNotice"
                    width: body.width
                    visible: root.model.statusState !== "data"
                    loading: root.model.statusState === "loading"
                    iconName: root.model.statusState === "offline" ? "wifi_off" : "cloud_off"
                    message: root.model.statusState === "offline" ? root.texts.offline
                                                                   : root.texts.statusError
                }

                Item { width: 1; height: 2 }

                StatsSectionLabel { text: root.texts.usage }
                StatsGrid {
                    objectName: "statsUsageGrid"
                    width: body.width
                    visible: root.model.usageState === "data"
                    cards: root.model.usageCards
                }
                // 14 px below the cards.
                Item {
                    width: body.width
                    height: burn.implicitHeight + 4
                    visible: root.model.usageState === "data" && root.model.burnBars.length > 0
                    StatsBurnChart {
                        id: burn
                        objectName: "statsBurnChart"
                        y: 4
                        width: parent.width
                        height: implicitHeight
                        title: root.texts.burnTitle
                        bars: root.model.burnBars
                    }
                }
                StatsNoticeCard {
                    objectName: "statsUsageNotice"
                    width: body.width
                    visible: root.model.usageState !== "data"
                    loading: root.model.usageState === "loading"
                    iconName: root.model.usageState === "offline" ? "wifi_off" : "cloud_off"
                    message: root.model.usageState === "offline" ? root.texts.offline
                                                                  : root.texts.usageError
                }
            }
        }
    }
}
