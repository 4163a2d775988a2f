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
    property Component leftRail: null
    readonly property bool hasRail: chrome.leftRail !== null
    readonly property alias maximized: windowState.maximized
    readonly property DesktopChromeState windowState: windowState

    objectName: "desktopChrome"
    color: Theme.pageBackground

    DesktopChromeState {
        id: windowState
        window: App.desktopWindow
    }

    Loader {
        id: rail
        objectName: "desktopRailSlot"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        active: chrome.hasRail
        sourceComponent: chrome.leftRail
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
    Repeater {
        model: windowState.maximized ? [] : [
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
            onPressed: windowState.startResize(modelData.edges)
        }
    }
}
