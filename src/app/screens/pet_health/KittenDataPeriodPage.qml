pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// One period of a data screen: the summary card over the list card of its
// days, newest first; or, for a period without data, the empty view with
// the period's name.
Item {
    id: root
    required property KelvixDataPageModel page
    property color accent: "#6FB1F0"
    // "cat" for distances, "scale" for weigh-ins.
    property string symbol: "cat"
    property string emptyText
    property string todayTitle

    Column {
        objectName: "kittenDataEmpty"
        visible: root.page.empty
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 8
        CatIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.symbol === "cat"
            size: 96
            color: "#D9D6E3"
        }
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.symbol === "scale"
            name: "weight_scale"
            size: 72
            color: "#D9D6E3"
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.emptyText
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: "#374151"
        }
        Text {
            objectName: "kittenDataEmptyPeriod"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: root.page.label
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: "#9CA3AF"
        }
    }

    Flickable {
        id: scroller
        objectName: "kittenDataList"
        visible: !root.page.empty
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height + 32
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        clip: true

        Column {
            id: content
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 14

            KelvixDataSummaryCard {
                objectName: "kittenDataSummary"
                width: parent.width
                accent: root.accent
                headerShown: root.page.hasToday
                header: Column {
                    width: parent ? parent.width : 0
                    spacing: 4
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 6
                        CatIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            size: 18
                            color: root.accent
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: root.todayTitle
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: "#6B7280"
                        }
                    }
                    Text {
                        objectName: "kittenDataToday"
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: root.page.todayValue
                        font.family: Theme.fontFamily
                        font.pixelSize: 30
                        font.weight: Font.ExtraBold
                        color: KelvixHealthStyle.dataStatValueColor(root.accent)
                    }
                }
                Repeater {
                    model: root.page.stats
                    KelvixDataSummaryStat {
                        required property var modelData
                        icon: modelData.icon
                        label: modelData.label
                        value: modelData.value
                        accent: root.accent
                    }
                }
            }

            // The list card.
            Item {
                width: parent.width
                height: listCard.height
                Rectangle {
                    anchors.fill: listCard
                    anchors.topMargin: 2
                    anchors.bottomMargin: -2
                    radius: listCard.radius
                    color: Qt.rgba(0, 0, 0, 0.04)
                }
                Rectangle {
                    id: listCard
                    objectName: "kittenDataListCard"
                    width: parent.width
                    height: cardColumn.height
                    radius: 16
                    color: "white"
                    border.width: 1
                    border.color: "#EDEAF6"
                    Column {
                        id: cardColumn
                        width: parent.width
                        Item {
                            width: parent.width
                            height: 48
                            AppIcon {
                                id: listIcon
                                x: 16
                                anchors.verticalCenter: parent.verticalCenter
                                name: "format_list"
                                size: 18
                                color: root.accent
                            }
                            Text {
                                anchors { left: listIcon.right; leftMargin: 8
                                          right: countText.left; rightMargin: 8
                                          verticalCenter: parent.verticalCenter }
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                text: root.page.label
                                font.family: Theme.fontFamily
                                font.pixelSize: 15
                                font.weight: Font.Bold
                                color: "#1F2937"
                            }
                            Text {
                                id: countText
                                objectName: "kittenDataCount"
                                anchors { right: parent.right; rightMargin: 16
                                          verticalCenter: parent.verticalCenter }
                                textFormat: Text.PlainText
                                text: root.page.count
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                                color: "#9CA3AF"
                            }
                        }
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: "#EDEAF6"
                        }
                        Repeater {
                            objectName: "kittenDataRows"
                            model: root.page.rows
                            KittenDataDayRow {
                                width: cardColumn.width
                                accent: root.accent
                                symbol: root.symbol
                            }
                        }
                    }
                }
            }
        }
    }
}
