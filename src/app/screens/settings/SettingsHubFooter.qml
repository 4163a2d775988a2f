import QtQuick
import Quillo

// Who made the app and which build this is, under the settings.
Column {
    id: root
    property string madeBy
    property string version

    spacing: 4

    Text {
        textFormat: Text.PlainText
        objectName: "settingsMadeBy"
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        text: root.madeBy
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
        font.letterSpacing: 0.2
        color: Theme.onSurfaceVariant
    }
    Text {
        textFormat: Text.PlainText
        objectName: "settingsVersion"
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        text: root.version
        font.family: Theme.fontFamily
        font.pixelSize: 12
        color: Qt.rgba(Theme.onSurfaceVariant.r, Theme.onSurfaceVariant.g,
                       Theme.onSurfaceVariant.b, 0.85)
    }
}
