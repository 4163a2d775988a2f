import QtQuick
import Quillo

// One cell of the shared-media grid: the thumbnail, and whose it is (a video
// at the top right; a picture with its time along the bottom). A click opens
// the gallery; a right click or a long press asks for the menu.
Item {
    id: root
    property var cell: ({})
    property int decodeWidth: 200
    property string ownLabel

    readonly property bool video: root.cell.type === "video"

    signal tapped()
    signal menuRequested(point scenePoint)

    objectName: "mediaCell_" + (root.cell.messageId ?? "")

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 4
        clip: true
        color: "transparent"

        ChatMediaGridThumb {
            anchors.fill: parent
            cell: root.cell
            decodeWidth: root.decodeWidth
        }
        GridOwnerBadge {
            objectName: "gridOwnerTop"
            visible: root.video
            anchors { top: parent.top; right: parent.right; margins: 5 }
            mine: root.cell.mine === true
            hasSender: root.cell.hasSender === true
            sender: root.cell.sender ?? null
            ownLabel: root.ownLabel
        }
        Rectangle {
            objectName: "gridTimeStrip"
            visible: !root.video
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 26
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.55) }
            }
            Text {
                objectName: "gridCellTime"
                anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: root.cell.time ?? ""
                color: "white"
                style: Text.Raised
                styleColor: Qt.rgba(0, 0, 0, 0.4)
                font.family: Theme.fontFamily
                font.pixelSize: 11
            }
            GridOwnerBadge {
                anchors { right: parent.right; rightMargin: 5; verticalCenter: parent.verticalCenter }
                mine: root.cell.mine === true
                hasSender: root.cell.hasSender === true
                sender: root.cell.sender ?? null
                ownLabel: root.ownLabel
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: (mouse) => {
            if (mouse.button === Qt.RightButton)
                root.menuRequested(root.mapToItem(null, mouse.x, mouse.y));
        }
        onClicked: (mouse) => {
            if (mouse.button === Qt.LeftButton)
                root.tapped();
        }
        onPressAndHold: (mouse) => root.menuRequested(root.mapToItem(null, mouse.x, mouse.y))
    }
}
