pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The devices where this account is signed in, with sign-out for any other
// device, for all others at once, or for every device.
Rectangle {
    id: root
    required property SessionsScreenModel model
    property AppNavigator navigator
    readonly property string title: model.label("title")
    property string pendingSessionId

    objectName: "sessionsScreen"
    color: Theme.pageBackground

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground
        AppIconButton {
            id: back
            objectName: "sessionsBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
        Text {
            textFormat: Text.PlainText
            anchors { left: back.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.model.label("title")
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
        AppIconButton {
            objectName: "sessionsRefresh"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "refresh"
            tooltip: root.model.label("refresh")
            enabled: !root.model.loading
            onClicked: root.model.load()
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }

        AppLoader {
            objectName: "sessionsLoading"
            visible: root.model.loading
            anchors.centerIn: parent
            size: 36
        }

        Column {
            objectName: "sessionsError"
            visible: !root.model.loading && root.model.errorText !== ""
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            spacing: 12
            Text {
                textFormat: Text.PlainText
                objectName: "sessionsErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.model.errorText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                color: Theme.onSurface
            }
            AppButton {
                objectName: "sessionsRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.model.label("retry")
                onClicked: root.model.load()
            }
        }

        Flickable {
            id: list
            objectName: "sessionsList"
            visible: !root.model.loading && root.model.errorText === ""
            anchors.fill: parent
            contentHeight: column.height + 40
            clip: true
            Column {
                id: column
                x: 16
                y: 8
                width: list.width - 32
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    bottomPadding: 8
                    text: root.model.label("hint")
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    color: Theme.muted
                }
                Repeater {
                    model: root.model.sessions
                    delegate: SessionTile {
                        width: column.width
                        hereText: root.model.label("here")
                        signOutTooltip: root.model.label("signOutDevice")
                        onSignOutRequested: sessionId => {
                            root.pendingSessionId = sessionId
                            deviceDialog.body = root.model.deviceDialogText(sessionId)
                            deviceDialog.open()
                        }
                    }
                }
                Item { width: 1; height: 8 }
                AppButton {
                    objectName: "signOutOthers"
                    visible: root.model.otherCount > 0
                    width: parent.width
                    kind: "tonal"
                    text: root.model.signOutOthersText
                    onClicked: othersDialog.open()
                }
                AppButton {
                    objectName: "signOutAll"
                    width: parent.width
                    kind: "outlined"
                    accent: Theme.error
                    text: root.model.label("signOutAll")
                    onClicked: allDialog.open()
                }
            }
        }
    }

    AppChoiceDialog {
        id: deviceDialog
        objectName: "signOutDeviceDialog"
        title: root.model.label("deviceTitle")
        actions: [{ text: root.model.label("cancel"), value: "cancel" },
                  { text: root.model.label("deviceConfirm"), value: "confirm" }]
        onChosen: value => { if (value === "confirm") root.model.signOutDevice(root.pendingSessionId) }
    }
    AppChoiceDialog {
        id: othersDialog
        objectName: "signOutOthersDialog"
        title: root.model.label("othersTitle")
        body: root.model.label("othersBody")
        actions: [{ text: root.model.label("cancel"), value: "cancel" },
                  { text: root.model.label("othersConfirm"), value: "confirm" }]
        onChosen: value => { if (value === "confirm") root.model.signOutOthers() }
    }
    AppChoiceDialog {
        id: allDialog
        objectName: "signOutAllDialog"
        title: root.model.label("allTitle")
        body: root.model.label("allBody")
        actions: [{ text: root.model.label("cancel"), value: "cancel" },
                  { text: root.model.label("allConfirm"), value: "confirm" }]
        onChosen: value => { if (value === "confirm") root.model.signOutAll() }
    }
}
