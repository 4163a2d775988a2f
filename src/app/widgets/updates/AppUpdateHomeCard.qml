import QtQuick
import Quillo

// The home's card of a pending update: available, downloading (with its
// figures and a thin bar) or ready to restart; no room in any other state.
// A tap opens the update page.
Item {
    id: root
    readonly property AppUpdateHomeCardModel card: App.updateCard
    readonly property bool shown: root.card !== null && root.card.shown

    objectName: "appUpdateHomeCard"
    visible: root.shown
    // The room the other home cards keep: 16 px left and right, 8 below.
    implicitHeight: root.shown ? frame.implicitHeight + 8 : 0
    activeFocusOnTab: root.shown
    Accessible.role: Accessible.Button
    Accessible.name: root.shown ? root.card.title : ""
    Accessible.onPressAction: root.card.open()
    Keys.onReturnPressed: root.card.open()
    Keys.onSpacePressed: root.card.open()

    Rectangle {
        id: frame
        x: 16
        width: root.width - 32
        implicitHeight: body.implicitHeight + 32
        radius: 20
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? "#7C6FF0" : "#EDEAF6"
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "white" }
            GradientStop { position: 0.35; color: "#F1ECFF" }
            GradientStop { position: 1.0; color: "white" }
        }

        Row {
            id: body
            x: 16
            y: 16
            width: frame.width - 32
            spacing: 14

            Rectangle {
                width: 44
                height: 44
                radius: 14
                anchors.verticalCenter: parent.verticalCenter
                color: "#1F7C6FF0"
                AppIcon { anchors.centerIn: parent; name: "system_update"; size: 24; color: "#7C6FF0" }
            }

            Column {
                id: texts
                anchors.verticalCenter: parent.verticalCenter
                width: body.width - 44 - 20 - 2 * body.spacing
                spacing: 3
                Text {
                    objectName: "appUpdateHomeCardTitle"
                    textFormat: Text.PlainText
                    width: parent.width
                    text: root.shown ? root.card.title : ""
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                Text {
                    objectName: "appUpdateHomeCardLine"
                    textFormat: Text.PlainText
                    width: parent.width
                    visible: root.shown && !root.card.downloading && root.card.line !== ""
                    text: root.shown ? root.card.line : ""
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    color: Theme.onSurfaceVariant
                }
                Row {
                    visible: root.shown && root.card.downloading
                    Text {
                        objectName: "appUpdateHomeCardPercent"
                        textFormat: Text.PlainText
                        text: root.shown ? root.card.percent + " \u00B7 " : ""
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        color: Theme.onSurfaceVariant
                    }
                    AppUpdateByteFigures {
                        pixelSize: 13
                        received: root.shown ? root.card.received : ""
                        total: root.shown ? root.card.total : ""
                        eta: root.shown ? root.card.eta : ""
                    }
                }
                AppUpdateProgressBar {
                    visible: root.shown && root.card.downloading
                    width: parent.width
                    height: 4
                    fraction: root.shown ? root.card.fraction : 0
                }
            }

            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                size: 20
                color: Theme.onSurfaceVariant
            }
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            enabled: root.shown
            onClicked: root.card.open()
        }
    }
}
