pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// A settings row that opens another page (with a chevron) or runs an action
// in place; its pastel tile is keyed by its own title.
SettingsListTile {
    id: root
    property string iconName
    property bool showChevron: true

    leading: Component {
        SettingsPastelIcon {
            iconName: root.iconName
            key: root.title
        }
    }
    trailing: root.showChevron ? chevron : null

    Component {
        id: chevron
        AppIcon {
            objectName: "settingsTileChevron"
            name: "chevron_right"
            size: 20
            color: Theme.onSurfaceVariant
        }
    }
}
