import QtQuick
import Quillo

// A cat's photo in the pin's blue circle with its white ring; its initial
// (or "?") while there is no photo or it cannot be loaded.
Rectangle {
    id: root
    // { name, initial, photo }
    required property var pet

    width: 64
    height: 64
    radius: 32
    color: "#1E88E5"

    Text {
        objectName: "kittenMarkerInitial"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: !photo.visible
        text: root.pet.initial
        color: "white"
        font.pixelSize: 24
        font.bold: true
    }

    CirclePicture {
        id: photo
        anchors.fill: parent
        visible: root.pet.photo !== "" && status === CirclePicture.Ready
        decodeWidth: 128
        source: root.pet.photo !== "" ? MediaImages.url(root.pet.photo, MediaImages.generation) : ""
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.color: "white"
        border.width: 1.5
    }
}
