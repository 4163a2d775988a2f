import QtQuick
import Quillo

// The picked picture with the square that will be kept (its centre); "Use"
// keeps it, "Cancel" or back keeps nothing.
Rectangle {
    id: root
    required property AvatarCropScreenModel model
    property AppNavigator navigator
    readonly property string title: root.model.texts.title

    objectName: "avatarCropScreen"
    color: "#FF101014"

    Text {
        id: heading
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 20 }
        text: root.model.texts.title
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }
    Image {
        id: picture
        objectName: "avatarCropImage"
        anchors { left: parent.left; right: parent.right; top: heading.bottom; bottom: buttons.top; margins: 24 }
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        source: root.model.source
    }
    Rectangle {
        // The kept square, drawn over the painted picture.
        readonly property real side: Math.min(picture.paintedWidth, picture.paintedHeight)
        visible: picture.status === Image.Ready
        width: side; height: side; radius: side / 2
        x: picture.x + (picture.width - side) / 2
        y: picture.y + (picture.height - side) / 2
        color: "transparent"
        border.color: "white"
        border.width: 2
    }
    Row {
        id: buttons
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 20 }
        spacing: 12
        AppButton {
            objectName: "cropCancel"
            kind: "text"
            accent: "white"
            text: root.model.texts.cancel
            onClicked: root.model.cancel()
        }
        AppButton {
            objectName: "cropUse"
            text: root.model.texts.use
            onClicked: root.model.accept()
        }
    }
}
