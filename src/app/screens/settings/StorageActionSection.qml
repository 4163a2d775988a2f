pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// A captioned card of clean-up rows. While busy the rows ignore taps.
SettingsSection {
    id: root
    property var rows: []
    property bool busy: false
    signal activated(string action)

    SettingsCard {
        Repeater {
            model: root.rows
            Column {
                id: row
                required property var modelData
                required property int index
                readonly property bool tinted: modelData.tileColor !== undefined
                width: parent.width
                SettingsDivider { visible: row.index > 0 }
                SettingsListTile {
                    objectName: "storageAction_" + row.modelData.action
                    title: row.modelData.title
                    subtitle: row.modelData.subtitle
                    titleColor: row.tinted ? row.modelData.color : Theme.onSurface
                    tappable: !root.busy
                    onTapped: root.activated(row.modelData.action)
                    leading: Rectangle {
                        width: 38
                        height: 38
                        radius: 11
                        color: row.tinted ? row.modelData.tileColor
                                          : SettingsStyle.pastelFor(row.modelData.title)
                        AppIcon {
                            anchors.centerIn: parent
                            name: row.modelData.icon
                            size: 20
                            color: row.tinted ? row.modelData.color : SettingsStyle.defaultIconColor
                        }
                    }
                }
            }
        }
    }
}
