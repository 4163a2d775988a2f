import QtQuick
import QtQuick.Controls.Basic
import Quillo

// An app-bar action of the health detail: greyed while it cannot run, a
// small spinner in its place while it runs.
AppIconButton {
    id: root
    property bool busy: false

    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    opacity: enabled || busy ? 1 : 0.4
    iconColor: root.busy ? "transparent" : Theme.appBarForeground
    ToolTip.visible: hover.hovered
    ToolTip.text: root.tooltip
    HoverHandler { id: hover }

    BusyIndicator {
        objectName: "kittenDetailActionSpinner"
        anchors.centerIn: parent
        width: 22
        height: 22
        visible: root.busy
        running: root.busy
    }
}
