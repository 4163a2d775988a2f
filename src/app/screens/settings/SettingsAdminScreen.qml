pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The administrator menu: the admin tools for an administrator, a dash for
// anyone else.
Rectangle {
    id: root
    required property SettingsAdminScreenModel model
    property AppNavigator navigator
    readonly property string title: model.title

    objectName: "settingsAdminScreen"
    color: Theme.pageBackground

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.model.title
        navigator: root.navigator
    }

    Text {
        textFormat: Text.PlainText
        objectName: "settingsAdminDash"
        anchors.centerIn: parent
        visible: !root.model.isAdmin
        text: root.model.placeholder
        color: Theme.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: 20
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        visible: root.model.isAdmin
        contentHeight: card.implicitHeight + 12 + 32
        clip: true

        SettingsCard {
            id: card
            x: 16
            y: 12
            width: parent.width - 32
            Repeater {
                model: root.model.rows
                delegate: Column {
                    id: row
                    required property var modelData
                    required property int index
                    width: card.width
                    SettingsDivider { visible: row.index > 0 }
                    SettingsNavTile {
                        objectName: row.modelData.name
                        iconName: row.modelData.icon
                        title: row.modelData.title
                        subtitle: row.modelData.subtitle
                        tappable: true
                        onTapped: if (root.navigator) root.navigator.pushPage(row.modelData.page)
                    }
                }
            }
        }
    }
}
