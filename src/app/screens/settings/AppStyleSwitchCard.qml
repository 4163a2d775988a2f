pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// A card of switch rows, one per row of `switchRows`, with dividers between
// them. A row shows what its model row holds; a flip asks the model.
SettingsCard {
    id: root
    required property AppStyleSwitchRowsModel switchRows

    Repeater {
        model: root.switchRows
        delegate: Column {
            id: entry
            required property int index
            required property string rowId
            required property string pastelKey
            required property string icon
            required property color iconColor
            required property string title
            required property string subtitle
            required property bool checked
            required property bool interactive

            width: root.width

            SettingsDivider { visible: entry.index > 0 }
            SettingsSwitchTile {
                objectName: entry.rowId
                title: entry.title
                subtitle: entry.subtitle
                checked: entry.checked
                interactive: entry.interactive
                leading: SettingsPastelIcon {
                    iconName: entry.icon
                    key: entry.pastelKey
                    iconColor: entry.iconColor
                }
                onToggled: (value) => root.switchRows.toggle(entry.index, value)
            }
        }
    }
}
