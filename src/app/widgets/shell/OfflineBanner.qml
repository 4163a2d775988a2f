import QtQuick
import Quillo

// The "offline" strip the home screens show while `shown` is set; it slides
// open and closed. The screen hands it its text (App.texts.offline).
Item {
    id: root
    property bool shown: false
    property string text

    objectName: "offlineBanner"
    clip: true
    implicitHeight: shown ? content.implicitHeight : 0
    visible: implicitHeight > 0.5
    Behavior on implicitHeight { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }

    Rectangle {
        id: content
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        implicitHeight: 40
        color: Theme.dark

        Row {
            anchors.centerIn: parent
            spacing: 10
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "wifi_off"
                size: 18
                color: Theme.snackAction
            }
            Text {
                textFormat: Text.PlainText
                objectName: "offlineBannerText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.Medium
            }
        }
    }
}
