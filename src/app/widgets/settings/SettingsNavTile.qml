import QtQuick
import Quillo

// A settings row that opens another page (with a chevron) or runs an action
// in place; its pastel tile is keyed by its own title.
SettingsListTile {
    id: root
    property string iconName
    property bool showChevron: true

    leading: SettingsPastelIcon {
        iconName: root.iconName
        key: root.title
    }
    trailing: AppIcon {
        objectName: "settingsTileChevron"
        visible: root.showChevron
        name: "chevron_right"
        size: root.showChevron ? 20 : 0
        color: Theme.onSurfaceVariant
    }
}
