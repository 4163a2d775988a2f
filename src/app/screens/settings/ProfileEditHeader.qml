import QtQuick
import Quillo

// The profile page's top: the photo with its round camera button (a spinner
// while a photo uploads), the name and the e-mail, on the settings pastel
// panel.
Item {
    id: root
    required property SettingsProfileScreenModel model

    objectName: "profileHeader"
    implicitHeight: column.implicitHeight + 48

    SettingsGradientPanel {
        anchors.fill: parent
    }

    Column {
        id: column
        x: 16
        y: 24
        width: parent.width - 32
        spacing: 0

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 92
            height: 92
            UserAvatar {
                id: avatar
                objectName: "profileAvatar"
                user: root.model.user
                radius: 46
            }
            // Its edge reaches 2 px past the photo's.
            Rectangle {
                objectName: "profileCameraButton"
                width: 32
                height: 32
                radius: 16
                x: avatar.width - width + 2
                y: avatar.height - height + 2
                color: Theme.primary
                border.color: "white"
                border.width: 2
                AppIcon {
                    anchors.centerIn: parent
                    visible: !root.model.busy
                    name: "photo_camera"
                    size: 16
                    color: "white"
                }
                AppLoader {
                    objectName: "profileCameraSpinner"
                    anchors.centerIn: parent
                    visible: root.model.busy
                    size: 16
                    color: "white"
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !root.model.busy
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.model.changeAvatar()
                }
            }
        }

        Item { width: 1; height: 12 }

        Text {
            textFormat: Text.PlainText
            objectName: "profileName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.model.displayName
            elide: Text.ElideRight
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 24
        }

        Item { width: 1; height: 4 }

        Text {
            textFormat: Text.PlainText
            objectName: "profileEmail"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.model.email
            elide: Text.ElideRight
            color: Theme.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
}
