import QtQuick
import Quillo

// The total at the top of the storage page.
Rectangle {
    id: root
    property string heading
    property string line
    property string total

    implicitHeight: texts.implicitHeight + 40
    radius: 20
    color: "white"
    border.width: 1
    border.color: "#EDEAF6"

    Column {
        id: texts
        x: 20
        y: 20
        width: root.width - 40
        spacing: 4
        Text {
            textFormat: Text.PlainText
            objectName: "storageHeroHeading"
            width: parent.width
            text: root.heading
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Text {
            textFormat: Text.PlainText
            objectName: "storageHeroLine"
            width: parent.width
            text: root.line
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        Item { width: 1; height: 8 }
        Text {
            textFormat: Text.PlainText
            objectName: "storageTotal"
            width: parent.width
            text: root.total
            color: Theme.primary
            font.family: Theme.fontFamily
            font.pixelSize: 30
            font.weight: Font.Bold
        }
    }
}
