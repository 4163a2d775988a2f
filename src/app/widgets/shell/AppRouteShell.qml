import QtQuick
import Quillo

// A pushed page in its desktop frame (title strip, no rail). The page is
// made with its properties (its model and the navigator) inside the frame.
DesktopChrome {
    id: shell
    required property url pageUrl
    required property var pageProperties

    objectName: "appRouteShell"

    Loader {
        id: pageLoader
        anchors.fill: parent
        Component.onCompleted: pageLoader.setSource(shell.pageUrl, shell.pageProperties)
    }
}
