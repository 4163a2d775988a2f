pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The other person of a direct chat, or the assistant: picture, name,
// presence, the per-contact settings, the chat's media and the actions on
// this device only.
Rectangle {
    id: root
    required property ContactInfoScreenModel model
    property AppNavigator navigator
    readonly property string title: ""
    readonly property var texts: root.model.texts

    objectName: "contactInfoScreen"
    color: Theme.pageBackground

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.pageBackground
        AppIconButton {
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            iconColor: Theme.onSurface
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
    }

    Flickable {
        id: scroller
        objectName: "contactScroller"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        contentHeight: body.height + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: body
            width: Math.min(scroller.width - 32, 600)
            x: (scroller.width - width) / 2
            spacing: 12

            ContactInfoHeader { model: root.model; width: body.width }
            BackgroundUploadsSection {
                width: body.width
                uploads: root.model.uploads
                conversationId: root.model.conversationId
            }

            InfoCard {
                objectName: "botCard"
                visible: root.model.isBot
                InfoRow {
                    width: parent.width
                    iconName: "wb_sunny"
                    title: root.texts.morningRoutine
                    subtitle: root.texts.morningRoutineSub
                    AppSwitch {
                        objectName: "morningRoutineSwitch"
                        checked: root.model.morningRoutine
                        onToggled: root.model.setMorningRoutine(checked)
                    }
                }
                InfoRow {
                    width: parent.width
                    iconName: "visibility_off"
                    title: root.texts.hideFromChats
                    subtitle: root.texts.hideFromChatsSub
                    AppSwitch {
                        objectName: "hideFromChatsSwitch"
                        checked: root.model.hiddenFromChats
                        enabled: !root.model.meStateLoading && !root.model.busy
                        onToggled: root.model.setHiddenFromChats(checked)
                    }
                }
            }

            InfoCard {
                objectName: "personCard"
                visible: !root.model.isBot
                InfoRow {
                    width: parent.width
                    iconName: root.model.encrypted ? "lock" : "lock_open"
                    title: root.texts.encryption
                    subtitle: root.texts.encryptionSub
                    AppSwitch {
                        id: e2eSwitch
                        objectName: "encryptionSwitch"
                        checked: root.model.encrypted
                        onToggled: {
                            root.model.setEncryption(e2eSwitch.checked)
                            // Shows the conversation's value until the list says otherwise.
                            e2eSwitch.checked = Qt.binding(() => root.model.encrypted)
                        }
                    }
                }
                InfoRow {
                    objectName: "nicknameRow"
                    width: parent.width
                    iconName: "edit_outline"
                    title: root.texts.nickname
                    chevron: true
                    onClicked: root.model.editNickname()
                }
                InfoRow {
                    width: parent.width
                    iconName: "visibility_off"
                    title: root.texts.hideSeen
                    subtitle: root.texts.hideSeenSub
                    AppSwitch {
                        id: seenSwitch
                        objectName: "hideSeenSwitch"
                        checked: root.model.hideSeen
                        enabled: !root.model.hideSeenLoading
                        onToggled: {
                            root.model.setHideSeen(seenSwitch.checked)
                            seenSwitch.checked = Qt.binding(() => root.model.hideSeen)
                        }
                    }
                }
            }

            ContactMediaSection { model: root.model; width: body.width }

            InfoCard {
                InfoRow {
                    objectName: "wallpaperRow"
                    width: parent.width
                    iconName: "wallpaper"
                    iconColor: Theme.primary
                    title: root.texts.wallpaper
                    subtitle: root.texts.wallpaperSub
                    onClicked: root.model.openWallpaper()
                }
                InfoRow {
                    objectName: "emptyChatRow"
                    width: parent.width
                    enabled: !root.model.busy
                    iconName: "cleaning_services"
                    iconColor: Theme.primary
                    title: root.texts.emptyChat
                    subtitle: root.texts.emptyChatSub
                    onClicked: root.model.emptyChat()
                }
                InfoRow {
                    objectName: "deleteConversationRow"
                    visible: !root.model.isBot
                    width: parent.width
                    enabled: !root.model.busy
                    iconName: "delete_outline"
                    accent: "#D32F2F"
                    title: root.texts.deleteConversation
                    subtitle: root.texts.deleteConversationSub
                    onClicked: root.model.deleteConversation()
                }
            }
        }
    }

    InfoDialog { host: root.model }
}
