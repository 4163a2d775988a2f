import QtQuick
import Quillo

// A settings row with a switch. Flipping the switch or tapping the row asks
// for the other value through `toggled`; the row shows `checked` until the
// caller changes it. Without `interactive` the row and switch are disabled.
SettingsListTile {
    id: root
    property bool checked: false
    property bool interactive: true
    signal toggled(bool value)

    tappable: interactive
    dimmed: !interactive
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    onTapped: root.toggled(!root.checked)

    trailing: AppSwitch {
        objectName: "settingsTileSwitch"
        checked: root.checked
        enabled: root.interactive
        focusPolicy: Qt.NoFocus
        Accessible.ignored: true
        // The row decides: put the shown value back and ask for the new one.
        onToggled: {
            const wanted = checked
            checked = Qt.binding(() => root.checked)
            root.toggled(wanted)
        }
    }
}
