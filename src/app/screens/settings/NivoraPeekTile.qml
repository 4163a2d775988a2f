import QtQuick
import Quillo

// One past look of the persona: the purpose's icon on its pastel, the place,
// the purpose and how long ago.
Item {
    id: root
    property string placeText
    property string purposeText
    property string iconName
    property color tileColor
    property string whenText

    objectName: "nivoraPeekTile"
    implicitHeight: card.height + 10

    Rectangle {
        id: card
        width: parent.width
        height: Math.max(64, texts.implicitHeight + 24)
        color: "white"
        radius: 16
        border.width: 1
        border.color: "#EDEAF6"

        Rectangle {
            id: iconTile
            objectName: "nivoraPeekIconTile"
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 12
            color: root.tileColor
            AppIcon {
                objectName: "nivoraPeekIcon"
                anchors.centerIn: parent
                name: root.iconName
                size: 20
                color: "#5B4B9E"
            }
        }
        Column {
            id: texts
            anchors { left: iconTile.right; leftMargin: 12; right: when.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 2
            Text {
                textFormat: Text.PlainText
                objectName: "nivoraPeekPlace"
                width: parent.width
                elide: Text.ElideRight
                text: root.placeText
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                textFormat: Text.PlainText
                objectName: "nivoraPeekPurpose"
                width: parent.width
                elide: Text.ElideRight
                text: root.purposeText
                color: Theme.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
        Text {
            id: when
            textFormat: Text.PlainText
            objectName: "nivoraPeekWhen"
            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            text: root.whenText
            color: Theme.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }
}
