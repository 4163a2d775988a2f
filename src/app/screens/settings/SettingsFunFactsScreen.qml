pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// "Fun facts": a header card, then the facts in one column, or two from a
// 720 px wide window on.
Rectangle {
    id: root
    required property SettingsFunFactsScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string title: texts.title

    objectName: "settingsFunFactsScreen"
    color: "#FBFAFF"

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.texts.title
        navigator: root.navigator
    }

    Flickable {
        objectName: "funFactsList"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 12 + 32
        clip: true

        Column {
            id: content
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 16

            Rectangle {
                objectName: "funFactsHeader"
                width: content.width
                height: header.implicitHeight + 40
                radius: 24
                border.width: 1
                border.color: "#EDEAF6"
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "#F1ECFF" }
                    GradientStop { position: 0.5; color: "#E8F7FF" }
                    GradientStop { position: 1; color: "#FDEBF3" }
                }
                Column {
                    id: header
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 6
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: root.texts.headerTitle
                        color: "#3D3558"
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: 24
                        font.weight: Font.Bold
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: root.texts.headerSubtitle
                        color: "#6B6289"
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: root.texts.snapshot
                        color: "#8A7FC2"
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
            }

            Grid {
                id: grid
                objectName: "funFactsGrid"
                readonly property int spacingPx: 12
                readonly property real cardWidth: (width - (columns - 1) * spacingPx) / columns
                width: content.width
                columns: root.width >= 720 ? 2 : 1
                rowSpacing: spacingPx
                columnSpacing: spacingPx

                Repeater {
                    model: root.model.facts
                    delegate: Rectangle {
                        id: card
                        required property var modelData
                        objectName: "funFactCard"
                        width: grid.cardWidth
                        height: grid.cardWidth / (grid.columns === 2 ? 1.85 : 2.15)
                        radius: 20
                        color: "white"
                        border.width: 1
                        border.color: "#EDEAF6"

                        Row {
                            id: titleRow
                            x: 16
                            y: 16
                            width: card.width - 32
                            spacing: 10
                            Rectangle {
                                objectName: "funFactTile"
                                width: 32
                                height: 32
                                radius: 10
                                color: card.modelData.tileColor
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.centerIn: parent
                                    text: card.modelData.emoji
                                    font.pixelSize: 16
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "funFactTitle"
                                width: titleRow.width - 42
                                anchors.verticalCenter: parent.verticalCenter
                                text: card.modelData.title
                                color: "#6B6289"
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                            }
                        }
                        Column {
                            x: 16
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 14
                            width: card.width - 32
                            spacing: 2
                            Text {
                                textFormat: Text.PlainText
                                objectName: "funFactValue"
                                width: parent.width
                                text: card.modelData.value
                                color: "#3D3558"
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: 22
                                font.weight: Font.ExtraBold
                            }
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                text: card.modelData.caption
                                color: "#9A93B5"
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: 11
                            }
                        }
                    }
                }
            }
        }
    }
}
