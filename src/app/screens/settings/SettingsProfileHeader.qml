import QtQuick
import Quillo

// The signed-in person at the top of the settings: picture, name, e-mail, the
// administrator pill for administrators and a hint that a tap edits them.
Item {
    id: root
    required property SettingsScreenModel model
    signal tapped()

    implicitHeight: column.implicitHeight + 48
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.model.displayName
    Keys.onReturnPressed: root.tapped()
    Keys.onSpacePressed: root.tapped()

    SettingsGradientPanel {
        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        radius: 24
        color: Theme.primary
        opacity: mouse.pressed ? 0.08 : (mouse.containsMouse || root.activeFocus ? 0.04 : 0)
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }

    Column {
        id: column
        y: 24
        x: 16
        width: root.width - 32

        UserAvatar {
            objectName: "settingsProfileAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.model.profileUser
            radius: 46
            showOnline: false
        }
        Item { width: 1; height: 12 }
        Text {
            textFormat: Text.PlainText
            objectName: "settingsProfileName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: root.model.displayName
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 24
        }
        Item { width: 1; height: 4 }
        Text {
            textFormat: Text.PlainText
            objectName: "settingsProfileEmail"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideMiddle
            text: root.model.email
            color: Theme.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Item { width: 1; height: 10; visible: root.model.isAdmin }
        Rectangle {
            objectName: "settingsAdminPill"
            visible: root.model.isAdmin
            anchors.horizontalCenter: parent.horizontalCenter
            width: pillText.implicitWidth + 24
            height: pillText.implicitHeight + 8
            radius: 20
            color: Qt.rgba(1, 1, 1, 0.7)
            Text {
                id: pillText
                textFormat: Text.PlainText
                objectName: "settingsAdminPillText"
                anchors.centerIn: parent
                text: root.model.adminPill
                color: Theme.primary
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
        Item { width: 1; height: 8 }
        Text {
            textFormat: Text.PlainText
            objectName: "settingsProfileHint"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.model.profileHint
            color: Qt.rgba(Theme.onSurfaceVariant.r, Theme.onSurfaceVariant.g,
                           Theme.onSurfaceVariant.b, 0.85)
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }
}
