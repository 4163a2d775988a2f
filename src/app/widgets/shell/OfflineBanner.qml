import QtQuick
import Quillo

// The "offline" strip the home screens show while `shown` is set; it slides
// open and closed.
Item {
    id: root
    property bool shown: false
    property bool hungarian: false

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
                objectName: "offlineBannerText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.hungarian ? "Nincs kapcsolat — az üzenetek később mennek el"
                                     : "You're offline — messages will send when you're back"
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.Medium
            }
        }
    }
}
