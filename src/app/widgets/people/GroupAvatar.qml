import QtQuick
import Quillo

// A group conversation's round picture, else a coloured circle with the
// group icon.
Item {
    id: root

    property string name: ""
    property string avatarUrl: ""
    property real radius: 20

    readonly property bool showsPicture: root.avatarUrl !== ""
                                         && picture.status === CirclePicture.Ready

    implicitWidth: 2 * radius
    implicitHeight: 2 * radius

    AvatarFace {
        id: face
        name: root.name
        radius: root.radius
        devicePixelRatio: Screen.devicePixelRatio
    }

    Rectangle {
        objectName: "avatarFallback"
        width: 2 * root.radius
        height: width
        radius: root.radius
        visible: !root.showsPicture
        color: face.color

        AppIcon {
            anchors.centerIn: parent
            name: "people"
            size: root.radius
            color: "white"
        }
    }

    CirclePicture {
        id: picture
        objectName: "avatarServerPicture"
        width: 2 * root.radius
        height: width
        visible: root.showsPicture
        decodeWidth: face.decodePixels
        // No request at all for a group without a picture.
        source: root.avatarUrl !== "" ? MediaImages.url(root.avatarUrl, MediaImages.generation) : ""
    }
}
