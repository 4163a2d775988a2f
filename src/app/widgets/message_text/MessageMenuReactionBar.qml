pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// The fixed reaction set in a white pill; the user's current reaction is
// tinted, and tapping it again reports it like any other.
Rectangle {
    id: bar

    property var reactions: []
    property string activeReaction

    signal picked(string emoji)

    implicitHeight: 54
    radius: 26
    color: "white"
    border.width: 1
    border.color: Qt.rgba(0, 0, 0, 0.06)

    Row {
        anchors.centerIn: parent
        width: parent.width - 8

        Repeater {
            model: bar.reactions

            Item {
                id: cell

                required property string modelData
                required property int index

                objectName: "reaction" + index
                width: (bar.width - 8) / Math.max(1, bar.reactions.length)
                height: 46

                Rectangle {
                    objectName: "reactionCircle"
                    anchors.centerIn: parent
                    width: Math.min(40, cell.width)
                    height: width
                    radius: width / 2
                    color: cell.modelData === bar.activeReaction ? Qt.rgba(0.486, 0.435, 0.941, 0.16)
                                                                 : "transparent"
                }

                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: cell.modelData
                    font.family: Theme.emojiFontFamily
                    font.pixelSize: 23
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.picked(cell.modelData)
                }
            }
        }
    }
}
