import QtQuick
import Quillo

// Shown while the record comes from the saved copy.
Rectangle {
    id: root
    property string text

    objectName: "kittenDetailOfflineBanner"
    implicitHeight: Math.max(label.implicitHeight, 18) + 20
    height: visible ? implicitHeight : 0
    radius: 10
    color: "#FFF7ED"
    border.width: 1
    border.color: "#FDBA74"

    AppIcon {
        id: icon
        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
        name: "cloud_off"
        size: 18
        color: "#C2410C"
    }
    Text {
        id: label
        objectName: "kittenDetailOfflineText"
        anchors { left: icon.right; leftMargin: 10; right: parent.right; rightMargin: 12
                  verticalCenter: parent.verticalCenter }
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: "#9A3412"
    }
}
