pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The attach panel: media bank, file and location, spread across the width.
Rectangle {
    id: panel
    required property ComposerModel model
    readonly property var icons: ["photo_library", "description", "near_me"]

    implicitHeight: 104
    color: Theme.surfaceContainerLow

    Row {
        anchors.centerIn: parent
        spacing: Math.max(8, (panel.width - 3 * 76) / 4)
        Repeater {
            model: panel.model.attachLabels
            delegate: Item {
                id: action
                required property int index
                required property string modelData
                objectName: "attachAction" + index
                width: 76
                height: 84
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: Theme.primary
                    opacity: mouse.pressed ? 0.12 : 0
                }
                Rectangle {
                    id: circle
                    anchors { top: parent.top; topMargin: 2; horizontalCenter: parent.horizontalCenter }
                    width: 52; height: 52; radius: 26
                    color: "white"
                    AppIcon { anchors.centerIn: parent; name: panel.icons[action.index]; size: 24; color: Theme.primary }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors { top: circle.bottom; topMargin: 6; left: parent.left; right: parent.right }
                    horizontalAlignment: Text.AlignHCenter
                    text: action.modelData
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                }
                MouseArea { id: mouse; anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: panel.model.attachAction(action.index) }
            }
        }
    }
}
