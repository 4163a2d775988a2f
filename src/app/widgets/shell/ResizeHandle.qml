import QtQuick
import Quillo

// A border or corner of the frameless window that resizes it; gone while the
// window is maximised.
MouseArea {
    id: handle
    required property DesktopChromeState chromeState
    property int edges: Qt.RightEdge

    z: 3
    visible: !handle.chromeState.maximized
    onPressed: handle.chromeState.startResize(handle.edges)
}
