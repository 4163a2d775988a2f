pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// What lies under the strokes: the room outside the frame when the window is
// larger than the reference, the white frame, and the image layers in order,
// first lowest; a layer still loading or broken shows as a pale box.
Item {
    id: root
    property BoardScreenModel model: null
    readonly property rect frame: root.model?.frame ?? Qt.rect(0, 0, 0, 0)
    readonly property bool exceeds: root.model?.exceedsReference ?? false

    Rectangle {
        anchors.fill: parent
        visible: root.exceeds
        color: Qt.rgba(0xE8 / 255, 0xE4 / 255, 0xF0 / 255, 0.9)
    }
    Text {
        textFormat: Text.PlainText
        objectName: "boardReferenceLabel"
        visible: root.exceeds
        x: root.frame.x
        y: root.frame.y - 22
        width: root.frame.width
        horizontalAlignment: Text.AlignHCenter
        text: root.model?.referenceLabel ?? ""
        font.family: Theme.fontFamily
        font.pixelSize: 11
        color: "#6B6390"
    }
    Rectangle {
        objectName: "boardFrame"
        x: root.frame.x
        y: root.frame.y
        width: root.frame.width
        height: root.frame.height
        color: "white"
        clip: true
        Repeater {
            model: root.model?.images ?? []
            delegate: Item {
                id: tile
                required property var modelData
                objectName: "boardImageLayer_" + modelData.id
                x: modelData.x
                y: modelData.y
                width: modelData.width
                height: modelData.height
                rotation: modelData.rotation
                Rectangle {
                    anchors.fill: parent
                    visible: picture.status !== Image.Ready
                    color: "#F0EEF8"
                    AppLoader {
                        anchors.centerIn: parent
                        visible: picture.status === Image.Loading
                        size: 20
                    }
                    AppIcon {
                        anchors.centerIn: parent
                        visible: picture.status === Image.Error
                        name: "broken_image"
                        size: 24
                        color: "#6B6390"
                    }
                }
                Image {
                    id: picture
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    source: MediaImages.url(tile.modelData.source, MediaImages.generation)
                }
            }
        }
    }
}
