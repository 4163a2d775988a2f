import QtQuick
import Quillo

// A section of the health detail: an icon (or the caller's leading view),
// the title with an optional subtitle, and 10 px below it the content.
Item {
    id: root
    property string title
    property string subtitle
    property string iconName
    property color iconColor: "#616161"
    // Shown instead of the icon when set.
    property Component leading: null
    default property alias body: holder.data

    implicitHeight: card.implicitHeight
    height: implicitHeight

    KelvixSurfaceCard {
        id: card
        width: root.width
        spacing: 10

        Row {
            width: parent.width
            spacing: 8
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                active: root.leading !== null
                visible: active
                sourceComponent: root.leading
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.leading === null && root.iconName.length > 0
                name: root.iconName
                size: 18
                color: root.iconColor
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "kelvixSectionTitle"
                    textFormat: Text.PlainText
                    text: root.title
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.bold: true
                    color: "#1F2937"
                }
                Text {
                    objectName: "kelvixSectionSubtitle"
                    visible: root.subtitle.length > 0
                    textFormat: Text.PlainText
                    text: root.subtitle
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: "#757575"
                }
            }
        }
        Column {
            id: holder
            width: parent.width
        }
    }
}
