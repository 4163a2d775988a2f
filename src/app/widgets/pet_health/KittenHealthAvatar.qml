import QtQuick
import Quillo

// A kitten's photo in a rounded square: the pet-health service's photo, else
// the collar pet's picture on the own server (the media cache sends the
// bearer only there), else the placeholder, which also stands in while the
// photo loads and when it fails. Photos are decoded at twice the edge.
Item {
    id: root
    // An absolute address, or "" for none.
    property string photoUrl
    property string initial: "?"
    property real size: 72
    property real radius: 14
    // The decode width the host worked out (twice the edge).
    property int decodeWidth: Math.round(2 * root.size)

    readonly property bool photoShown: picture.status === RoundedMediaPicture.Ready

    objectName: "kittenHealthAvatar"
    implicitWidth: root.size
    implicitHeight: root.size
    width: root.size
    height: root.size

    Rectangle {
        objectName: "kittenHealthAvatarPlaceholder"
        anchors.fill: parent
        visible: !root.photoShown
        radius: root.radius
        color: "#EDEAF6"
        AppIcon {
            objectName: "kittenHealthAvatarPaw"
            anchors.centerIn: parent
            visible: root.size >= 64
            name: "pets"
            size: 48
            color: "#8A7FC2"
        }
        Text {
            objectName: "kittenHealthAvatarInitial"
            anchors.centerIn: parent
            visible: root.size < 64
            textFormat: Text.PlainText
            text: root.initial
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.bold: true
            color: "#8A7FC2"
        }
    }

    RoundedMediaPicture {
        id: picture
        objectName: "kittenHealthAvatarPhoto"
        anchors.fill: parent
        visible: root.photoShown
        opacity: root.photoShown ? 1 : 0
        decodeWidth: root.decodeWidth
        topLeftRadius: root.radius
        topRightRadius: root.radius
        bottomLeftRadius: root.radius
        bottomRightRadius: root.radius
        source: root.photoUrl !== "" ? MediaImages.url(root.photoUrl, MediaImages.generation) : ""
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
