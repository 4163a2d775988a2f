import QtQuick
import Quillo

// The pet's collar: its picture (a GPS symbol without one) and under it the
// collar's connection pill while that is known.
Column {
    id: root
    // kittenTrackerDeviceColumn: {asset, width, height, status}
    property var device: ({})

    spacing: 3

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 48
        height: 40
        Image {
            objectName: "kittenTrackerPicture"
            anchors.centerIn: parent
            visible: (root.device.asset ?? "") !== ""
            width: root.device.width ?? 0
            height: root.device.height ?? 0
            sourceSize.width: width * 2
            sourceSize.height: height * 2
            source: root.device.asset ?? ""
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }
        AppIcon {
            objectName: "kittenTrackerGpsIcon"
            anchors.centerIn: parent
            visible: (root.device.asset ?? "") === ""
            name: "gps_fixed"
            size: 18.7
            color: "#8A7FC2"
        }
    }
    KittenTrackerStatusPill {
        anchors.horizontalCenter: parent.horizontalCenter
        status: root.device.status ?? ({})
    }
}
