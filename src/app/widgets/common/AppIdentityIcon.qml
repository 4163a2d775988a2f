import QtQuick
import Quillo

// An app identity's icon, covering a square clipped to a rounded corner of a
// third of its size.
Item {
    id: root
    // The identity's icon asset, e.g. "assets/icon/app_icon.png".
    property string iconAsset: "assets/icon/app_icon.png"
    property real size: 40
    readonly property real cornerRadius: 0.33 * size

    implicitWidth: size
    implicitHeight: size

    RoundedImage {
        anchors.fill: parent
        source: "qrc:/qt/qml/Quillo/" + root.iconAsset
        radius: root.cornerRadius
    }
}
