import QtQuick
import Quillo

// The desktop frame around a page: our own title bar (the native one is
// hidden) showing the app identity, with the window buttons; drag it to move
// the window, double-click to maximise. The page goes below it.
Rectangle {
    id: chrome
    default property alias content: body.data
    property string title: App.title

    objectName: "desktopChrome"
    color: Theme.pageBackground

    Rectangle {
        id: titleBar
        objectName: "titleBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 40
        color: Theme.appBarBackground
        z: 2

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            onPressed: App.startWindowMove()
            onDoubleClicked: App.toggleMaximized()
        }

        Row {
            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
            spacing: 10
            AppIdentityIcon {
                objectName: "windowIcon"
                anchors.verticalCenter: parent.verticalCenter
                size: 20
                iconAsset: App.identityIcon
            }
            Text {
                objectName: "windowTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: chrome.title
                color: Theme.appBarForeground
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }

        Row {
            anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
            spacing: 2
            AppIconButton {
                objectName: "minimiseButton"
                width: 34; height: 30
                iconName: "window_minimize"; iconSize: 16
                tooltip: App.texts.minimise
                onClicked: App.minimizeWindow()
            }
            AppIconButton {
                objectName: "maximiseButton"
                width: 34; height: 30
                // A maximised window offers to be restored.
                iconName: App.windowMaximized ? "window_restore" : "window_maximize"
                iconSize: 14
                tooltip: App.windowMaximized ? App.texts.restore : App.texts.maximise
                onClicked: App.toggleMaximized()
            }
            AppIconButton {
                objectName: "closeButton"
                width: 34; height: 30
                iconName: "window_close"; iconSize: 16
                tooltip: App.texts.close
                onClicked: App.closeWindow()
            }
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom }
    }

    // Borders and corners to resize the frameless window (none while it is
    // maximised). The title bar's top edge resizes too, above its drag area.
    Repeater {
        model: App.windowMaximized ? [] : [
            { edges: Qt.LeftEdge, x: 0, y: 0, w: 5, h: -1, cursor: Qt.SizeHorCursor },
            { edges: Qt.RightEdge, x: -5, y: 0, w: 5, h: -1, cursor: Qt.SizeHorCursor },
            { edges: Qt.TopEdge, x: 0, y: 0, w: -1, h: 4, cursor: Qt.SizeVerCursor },
            { edges: Qt.BottomEdge, x: 0, y: -5, w: -1, h: 5, cursor: Qt.SizeVerCursor },
            { edges: Qt.LeftEdge | Qt.TopEdge, x: 0, y: 0, w: 10, h: 10, cursor: Qt.SizeFDiagCursor },
            { edges: Qt.RightEdge | Qt.TopEdge, x: -10, y: 0, w: 10, h: 10, cursor: Qt.SizeBDiagCursor },
            { edges: Qt.LeftEdge | Qt.BottomEdge, x: 0, y: -10, w: 10, h: 10, cursor: Qt.SizeBDiagCursor },
            { edges: Qt.RightEdge | Qt.BottomEdge, x: -10, y: -10, w: 10, h: 10, cursor: Qt.SizeFDiagCursor }
        ]
        delegate: MouseArea {
            required property var modelData
            z: 3
            x: modelData.x < 0 ? chrome.width + modelData.x : modelData.x
            y: modelData.y < 0 ? chrome.height + modelData.y : modelData.y
            width: modelData.w < 0 ? chrome.width : modelData.w
            height: modelData.h < 0 ? chrome.height : modelData.h
            cursorShape: modelData.cursor
            onPressed: App.startWindowResize(modelData.edges)
        }
    }
}
