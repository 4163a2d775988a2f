pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// Names a new group, ticks its members and creates it; the group's chat then
// takes this page's place.
Rectangle {
    id: root
    required property NewGroupScreenModel model
    property AppNavigator navigator
    readonly property string title: model.title

    objectName: "newGroupScreen"
    color: Theme.pageBackground

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground
        AppIconButton {
            id: back
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "newGroupPageTitle"
            anchors { left: back.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.model.title
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
        AppButton {
            id: createButton
            objectName: "createGroupButton"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            kind: "text"
            text: root.model.creating ? "" : root.model.createText
            busy: root.model.creating
            enabled: !root.model.creating
            onClicked: root.model.create()
        }
    }

    AppTextField {
        id: nameField
        objectName: "groupNameField"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; margins: 16 }
        label: root.model.nameLabel
        iconName: "group"
        text: root.model.name
        onTextChanged: root.model.name = nameField.text
    }

    ListView {
        objectName: "groupCandidates"
        anchors { left: parent.left; right: parent.right; top: nameField.bottom; bottom: parent.bottom; topMargin: 8 }
        clip: true
        model: root.model.candidates
        delegate: Item {
            id: row
            required property var modelData
            width: ListView.view.width
            height: 64
            Rectangle {
                anchors.fill: parent
                color: rowTap.containsMouse ? "#F5F3FF" : "transparent"
            }
            UserAvatar {
                id: avatar
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                user: row.modelData.user
                radius: 22
                showOnline: false
            }
            Column {
                anchors { left: avatar.right; leftMargin: 14; right: tick.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: row.modelData.name
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    color: Theme.onSurface
                }
                Text {
                    textFormat: Text.PlainText
                    visible: row.modelData.isBot
                    text: row.modelData.subtitle
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
            }
            CheckBox {
                id: tick
                objectName: "tick_" + row.modelData.userId
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                checked: row.modelData.selected
                onToggled: root.model.setSelected(row.modelData.userId, tick.checked)
            }
            MouseArea {
                id: rowTap
                anchors { left: parent.left; right: tick.left; top: parent.top; bottom: parent.bottom }
                hoverEnabled: true
                onClicked: root.model.setSelected(row.modelData.userId, !row.modelData.selected)
            }
        }
    }
}
