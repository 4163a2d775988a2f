pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// A group: picture, name, members and roles; admins change it, everyone may
// leave. The model redraws from the reloaded conversation list.
Rectangle {
    id: root
    required property GroupInfoScreenModel model
    property AppNavigator navigator
    readonly property string title: root.model.texts.title

    objectName: "groupInfoScreen"
    color: Theme.pageBackground

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.pageBackground
        AppIconButton {
            id: back
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "groupInfoTitle"
            visible: !root.model.gone
            anchors { left: back.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.model.texts.title
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "groupGoneText"
        visible: root.model.gone
        anchors.centerIn: parent
        text: root.model.texts.gone
        font.family: Theme.fontFamily
        font.pixelSize: 16
        color: Theme.onSurfaceVariant
    }

    Flickable {
        id: scroller
        visible: !root.model.gone
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        contentHeight: body.height + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: body
            width: Math.min(scroller.width, 640)
            x: (scroller.width - width) / 2
            topPadding: 16
            spacing: 8

            Item {
                width: parent.width
                height: 84
                GroupAvatar {
                    id: avatar
                    objectName: "groupAvatar"
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: root.model.displayName
                    avatarUrl: root.model.avatarUrl
                    radius: 40
                }
                Rectangle {
                    objectName: "groupCameraButton"
                    visible: root.model.isAdmin
                    width: 32; height: 32; radius: 16
                    x: avatar.x + avatar.width - width + 2
                    y: avatar.y + avatar.height - height + 2
                    color: Theme.primary
                    opacity: root.model.avatarBusy ? 0.85 : 1
                    AppIcon {
                        anchors.centerIn: parent
                        visible: !root.model.avatarBusy
                        name: "photo_camera"
                        size: 16
                        color: "white"
                    }
                    AppLoader {
                        anchors.centerIn: parent
                        visible: root.model.avatarBusy
                        size: 16
                        color: "white"
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !root.model.avatarBusy
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.model.changeAvatar()
                    }
                }
            }
            AppButton {
                objectName: "removeGroupPhoto"
                visible: root.model.canRemovePhoto
                anchors.horizontalCenter: parent.horizontalCenter
                kind: "text"
                text: root.model.texts.removePhoto
                enabled: !root.model.avatarBusy
                onClicked: root.model.removeAvatar()
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    objectName: "groupName"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.model.displayName
                    font.family: Theme.fontFamily
                    font.pixelSize: 24
                    color: Theme.onSurface
                }
                AppIconButton {
                    objectName: "renameGroup"
                    visible: root.model.isAdmin
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "edit_outline"
                    iconSize: 18
                    iconColor: Theme.onSurfaceVariant
                    onClicked: root.model.rename()
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "groupMemberCount"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.model.membersText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: Theme.onSurfaceVariant
            }
            BackgroundUploadsSection {
                width: parent.width
                uploads: root.model.uploads
                conversationId: root.model.conversationId
            }
            Rectangle { width: parent.width; height: 1; color: Theme.divider }

            InfoRow {
                objectName: "addMembersRow"
                visible: root.model.canAddMembers
                width: parent.width
                iconName: "person_add"
                circled: true
                title: root.model.texts.addMembers
                onClicked: root.model.addMembers()
            }
            Repeater {
                model: root.model.members
                delegate: Item {
                    id: member
                    required property var modelData
                    objectName: "member_" + modelData.userId
                    width: body.width
                    height: 64
                    UserAvatar {
                        id: face
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        user: member.modelData.user
                        radius: 22
                        showOnline: true
                    }
                    Column {
                        anchors { left: face.right; leftMargin: 14; right: remove.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        Row {
                            width: parent.width
                            spacing: 4
                            Text {
                                textFormat: Text.PlainText
                                width: Math.min(implicitWidth, parent.width - 20)
                                text: member.modelData.name
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: 15
                                color: Theme.onSurface
                            }
                            AppIcon {
                                visible: member.modelData.isBot
                                name: "smart_toy"
                                size: 16
                                color: Theme.onSurfaceVariant
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "memberRole"
                            text: member.modelData.subtitle
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                    }
                    AppIconButton {
                        id: remove
                        objectName: "removeMember_" + member.modelData.userId
                        visible: member.modelData.removable
                        width: visible ? implicitWidth : 0
                        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        iconName: "remove_circle_outline"
                        iconColor: Theme.error
                        tooltip: root.model.texts.removeTooltip
                        onClicked: root.model.removeMember(member.modelData.userId)
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: Theme.divider }
            InfoRow {
                objectName: "leaveGroupRow"
                width: parent.width
                iconName: "logout"
                accent: Theme.error
                title: root.model.texts.leave
                onClicked: root.model.leave()
            }
        }
    }

    InfoDialog { host: root.model }
}
