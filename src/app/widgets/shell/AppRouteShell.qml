import QtQuick
import QtQuick.Controls.Basic
import Quillo

// A pushed page in its desktop frame (title strip, no rail). The page is
// made with its properties (its model and the navigator) inside the frame.
DesktopChrome {
    id: shell
    required property url pageUrl
    required property var pageProperties

    // The page's entrance is over: its push transition has ended (or there
    // was none), so pages that hold back heavy content may show it.
    readonly property bool entered: StackView.view === null || StackView.status === StackView.Active

    objectName: "appRouteShell"

    Loader {
        id: pageLoader
        anchors.fill: parent
        Component.onCompleted: pageLoader.setSource(shell.pageUrl, shell.pageProperties)
    }
}
