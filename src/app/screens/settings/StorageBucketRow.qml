import QtQuick
import Quillo

// One bucket: its icon on a tile of its colour, label, subtitle and size; the
// temporary-files row also has an arrow that turns when it is open.
SettingsListTile {
    id: root
    property var bucket
    property bool expandable: false
    property bool expanded: false

    objectName: "storageBucket_" + (bucket ? bucket.key : "")
    title: bucket ? bucket.label : ""
    subtitle: bucket ? bucket.subtitle : ""
    tappable: expandable

    leading: Rectangle {
        width: 38
        height: 38
        radius: 11
        color: root.bucket ? root.bucket.tileColor : "transparent"
        AppIcon {
            anchors.centerIn: parent
            name: root.bucket ? root.bucket.icon : ""
            size: 20
            color: root.bucket ? root.bucket.color : Theme.onSurface
        }
    }
    trailing: Row {
        spacing: 4
        Text {
            textFormat: Text.PlainText
            objectName: "storageBucketSize"
            anchors.verticalCenter: parent.verticalCenter
            text: root.bucket ? root.bucket.sizeText : ""
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        AppIcon {
            objectName: "storageBucketArrow"
            visible: root.expandable
            anchors.verticalCenter: parent.verticalCenter
            name: "expand_more"
            size: root.expandable ? 20 : 0
            color: Theme.onSurfaceVariant
            rotation: root.expanded ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: 200 } }
        }
    }
}
