import QtQuick
import Quillo

// Empty frame space that moves the window: a drag hands the move to the
// system once the pointer has left a few pixels behind (so the clicks of a
// double click stay ours), and a double click maximises or restores.
MouseArea {
    id: area
    required property DesktopChromeState chromeState
    property point pressedAt
    property bool moving: false

    acceptedButtons: Qt.LeftButton
    onPressed: (mouse) => {
        area.pressedAt = Qt.point(mouse.x, mouse.y);
        area.moving = false;
    }
    onReleased: area.moving = false
    onCanceled: area.moving = false
    onPositionChanged: (mouse) => {
        if (!area.pressed || area.moving)
            return;
        if (Math.abs(mouse.x - area.pressedAt.x) + Math.abs(mouse.y - area.pressedAt.y) < 4)
            return;
        area.moving = true;
        area.chromeState.startMove();
    }
    onDoubleClicked: area.chromeState.toggleMaximized()
}
