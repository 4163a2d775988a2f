pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// "Keyboard shortcuts": one captioned card per group of keys.
Rectangle {
    id: root
    required property KeyboardShortcutsScreenModel model
    property AppNavigator navigator
    readonly property string title: model.title

    objectName: "keyboardShortcutsScreen"
    color: Theme.pageBackground

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.model.title
        navigator: root.navigator
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        contentHeight: sheet.implicitHeight + 12 + 32
        clip: true

        Column {
            id: sheet
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 16

            Repeater {
                model: root.model.groups
                delegate: SettingsSection {
                    id: group
                    required property var modelData
                    width: sheet.width
                    caption: group.modelData.name
                    SettingsCard {
                        Repeater {
                            model: group.modelData.shortcuts
                            delegate: Column {
                                id: entry
                                required property var modelData
                                required property int index
                                width: parent ? parent.width : 0
                                SettingsDivider { visible: entry.index > 0 }
                                Item {
                                    objectName: "shortcutRow"
                                    width: entry.width
                                    height: Math.max(52, action.implicitHeight + 24)
                                    Text {
                                        textFormat: Text.PlainText
                                        id: action
                                        objectName: "shortcutAction"
                                        anchors.left: parent.left
                                        anchors.leftMargin: 16
                                        anchors.right: chip.left
                                        anchors.rightMargin: 12
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: entry.modelData.action
                                        color: Theme.onSurface
                                        wrapMode: Text.Wrap
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 15
                                        font.weight: Font.Medium
                                    }
                                    Rectangle {
                                        id: chip
                                        objectName: "shortcutKeys"
                                        anchors.right: parent.right
                                        anchors.rightMargin: 16
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: keys.implicitWidth + 20
                                        height: keys.implicitHeight + 10
                                        radius: 8
                                        color: Qt.rgba(0x7C / 255, 0x6F / 255, 0xF0 / 255, 0.10)
                                        border.width: 1
                                        border.color: Qt.rgba(0x7C / 255, 0x6F / 255, 0xF0 / 255, 0.22)
                                        Text {
                                            textFormat: Text.PlainText
                                            id: keys
                                            anchors.centerIn: parent
                                            text: entry.modelData.keys
                                            color: "#7C6FF0"
                                            font.family: Theme.fontFamily
                                            font.pixelSize: 13
                                            font.weight: Font.Bold
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
