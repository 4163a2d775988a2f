import QtQuick
import Quillo

// What a half of the server screen shows without data: the loader, or an
// icon with a message (offline, unreachable).
Rectangle {
    id: root
    property bool loading: false
    property string iconName
    property string message

    implicitHeight: root.loading ? 120 : Math.max(72, text.implicitHeight + 32)
    color: root.loading ? "transparent" : "white"
    radius: 20

    AppLoader {
        anchors.centerIn: parent
        visible: root.loading
        size: 36
        spectacular: true
    }
    AppIcon {
        id: icon
        visible: !root.loading
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        name: root.iconName
        size: 22
        color: "#9A93B5"
    }
    Text {
        id: text
        textFormat: Text.PlainText
        objectName: "statsNoticeText"
        visible: !root.loading
        anchors { left: icon.right; leftMargin: 12; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        text: root.message
        wrapMode: Text.Wrap
        color: "#9A93B5"
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
}
