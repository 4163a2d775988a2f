import QtQuick

// The client's root view. For now it only shows the splash; the app shell
// takes its place once it exists.
Item {
    id: root

    Splash {
        anchors.fill: parent
    }
}
