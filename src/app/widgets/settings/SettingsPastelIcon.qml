import QtQuick
import Quillo

// The 38 x 38 pastel tile at the start of a settings row; its colour comes
// from `key`, a short word the screen chooses per row and never shows.
Rectangle {
    id: root
    property string iconName
    property string key
    property color iconColor: SettingsStyle.defaultIconColor

    implicitWidth: 38
    implicitHeight: 38
    radius: 11
    color: SettingsStyle.pastelFor(root.key)

    AppIcon {
        anchors.centerIn: parent
        name: root.iconName
        size: 20
        color: root.iconColor
    }
}
