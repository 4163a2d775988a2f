import QtQuick
import Quillo

// The "offline" strip the home screens show while `shown` is set; it slides
// open and closed. The screen hands it its text (App.texts.offline), and an
// action when the strip offers one (signing in again after the session ended).
Item {
    id: root
    property bool shown: false
    property string text
    property string actionText
    signal actionTriggered()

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
            AppButton {
                objectName: "offlineBannerAction"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.actionText.length > 0
                kind: "text"
                accent: Theme.snackAction
                implicitHeight: 32
                text: root.actionText
                onClicked: root.actionTriggered()
            }
        }
    }
}
