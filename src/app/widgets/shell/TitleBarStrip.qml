import QtQuick
import Quillo

// The frame's title strip: the identity (only without a rail), the drag
// area, and the minimise, maximise/restore and close buttons.
Rectangle {
    id: strip
    property bool hasRail: false
    property bool isMaximized: false
    required property DesktopChromeState chromeState

    objectName: "titleBar"
    height: 40
    color: "white"

    Row {
        id: identity
        objectName: "titleIdentity"
        visible: !strip.hasRail
        width: visible ? implicitWidth : 0
        anchors { left: parent.left; leftMargin: visible ? 14 : 0; verticalCenter: parent.verticalCenter }
        spacing: 8
        AppIdentityIcon {
            objectName: "windowIcon"
            anchors.verticalCenter: parent.verticalCenter
            size: 18
            iconAsset: App.identityIcon
        }
        Text {
            textFormat: Text.PlainText
            objectName: "windowTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: App.title
            color: "#5B5378"
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }

    WindowDragArea {
        objectName: "titleDragArea"
        anchors { left: identity.right; right: buttons.left; top: parent.top; bottom: parent.bottom }
        chromeState: strip.chromeState
    }

    Row {
        id: buttons
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        WinButton {
            objectName: "minimiseButton"
            iconName: "window_minimize"
            iconSize: 16
            accessibleName: App.texts.minimise
            onTapped: strip.chromeState.minimize()
        }
        WinButton {
            objectName: "maximiseButton"
            // A maximised window offers to be restored.
            iconName: strip.isMaximized ? "window_restore" : "window_maximize"
            iconSize: strip.isMaximized ? 13 : 15
            accessibleName: strip.isMaximized ? App.texts.restore : App.texts.maximise
            onTapped: strip.chromeState.toggleMaximized()
        }
        WinButton {
            objectName: "closeButton"
            iconName: "window_close"
            iconSize: 16
            hoverColor: "#E53935"
            hoverIconColor: "white"
            accessibleName: App.texts.close
            onTapped: strip.chromeState.close()
        }
    }
}
