import QtQuick
import Quillo

// A person's picture at full size on a dark page; a click anywhere closes it.
Rectangle {
    id: root
    required property AvatarViewerScreenModel model
    property AppNavigator navigator
    readonly property string title: ""

    objectName: "avatarViewerScreen"
    color: "#F0101014"

    Image {
        objectName: "avatarViewerImage"
        anchors { fill: parent; margins: 48 }
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        source: root.model.localSource !== "" ? root.model.localSource
                : MediaImages.url(root.model.avatarUrl, MediaImages.generation)
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (root.navigator) root.navigator.popAppRoute()
    }
    AppIconButton {
        anchors { right: parent.right; top: parent.top; margins: 12 }
        iconName: "close"
        iconColor: "white"
        onClicked: if (root.navigator) root.navigator.popAppRoute()
    }
}
