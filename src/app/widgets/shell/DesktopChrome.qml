import QtQuick
import Quillo

// The desktop frame around a page (the native title bar is hidden): an
// optional left rail from the window's top to its bottom, then our own
// 40-pixel title strip above the page. The strip shows the identity unless
// the rail does; drag it to move the window, double-click to maximise.
Rectangle {
    id: chrome
    default property alias content: body.data
    // A DesktopLeftRail, or null for none.
    property Item leftRail: null
    readonly property bool hasRail: chrome.leftRail !== null
    readonly property alias maximized: windowState.maximized
    readonly property DesktopChromeState windowState: windowState

    objectName: "desktopChrome"
    color: Theme.pageBackground

    DesktopChromeState {
        id: windowState
        window: App.desktopWindow
    }

    Item {
        id: rail
        objectName: "desktopRailSlot"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: chrome.leftRail ? chrome.leftRail.width : 0
    }

    onLeftRailChanged: {
        if (!chrome.leftRail)
            return;
        chrome.leftRail.parent = rail;
        chrome.leftRail.anchors.top = rail.top;
        chrome.leftRail.anchors.bottom = rail.bottom;
    }

    TitleBarStrip {
        id: titleBar
        anchors { left: rail.right; right: parent.right; top: parent.top }
        hasRail: chrome.hasRail
        isMaximized: windowState.maximized
        chromeState: windowState
        z: 2
    }

    Item {
        id: body
        anchors { left: rail.right; right: parent.right; top: titleBar.bottom; bottom: parent.bottom }
    }

    // Borders and corners to resize the frameless window (none while it is
    // maximised). The strip's top edge resizes too, above its drag area.
    ResizeHandle { chromeState: windowState; edges: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor
        x: 0; y: 0; width: 5; height: chrome.height }
    ResizeHandle { chromeState: windowState; edges: Qt.RightEdge; cursorShape: Qt.SizeHorCursor
        x: chrome.width - 5; y: 0; width: 5; height: chrome.height }
    ResizeHandle { chromeState: windowState; edges: Qt.TopEdge; cursorShape: Qt.SizeVerCursor
        x: 0; y: 0; width: chrome.width; height: 4 }
    ResizeHandle { chromeState: windowState; edges: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor
        x: 0; y: chrome.height - 5; width: chrome.width; height: 5 }
    ResizeHandle { chromeState: windowState; edges: Qt.LeftEdge | Qt.TopEdge
        cursorShape: Qt.SizeFDiagCursor; x: 0; y: 0; width: 10; height: 10 }
    ResizeHandle { chromeState: windowState; edges: Qt.RightEdge | Qt.TopEdge
        cursorShape: Qt.SizeBDiagCursor; x: chrome.width - 10; y: 0; width: 10; height: 10 }
    ResizeHandle { chromeState: windowState; edges: Qt.LeftEdge | Qt.BottomEdge
        cursorShape: Qt.SizeBDiagCursor; x: 0; y: chrome.height - 10; width: 10; height: 10 }
    ResizeHandle { chromeState: windowState; edges: Qt.RightEdge | Qt.BottomEdge
        cursorShape: Qt.SizeFDiagCursor; x: chrome.width - 10; y: chrome.height - 10; width: 10; height: 10 }
}
