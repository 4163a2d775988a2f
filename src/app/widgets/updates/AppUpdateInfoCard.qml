import QtQuick
import Quillo

// One card of the update screen: an optional icon tile, a small title, a
// value and either a subtitle or a custom line, an optional trailing view and
// an optional footer below.
Rectangle {
    id: root
    property string iconName
    property color accent: "#7C6FF0"
    property string title
    property string value
    property string subtitle
    property alias line: lineSlot.data
    property alias trailing: trailingSlot.data
    property alias footer: footerSlot.data
    readonly property bool hasLine: lineSlot.children.length > 0

    implicitHeight: body.implicitHeight + 36
    color: "white"
    radius: 20
    border.width: 1
    border.color: "#EDEAF6"

    Column {
        id: body
        x: 18
        y: 18
        width: root.width - 36
        spacing: 12

        Item {
            id: row
            readonly property int spacing: 14
            readonly property real textsX: tile.visible ? tile.width + spacing : 0
            // A wide button (Hungarian, a narrow window) would squeeze the
            // value into a sliver that breaks a version label in two: then
            // the button goes under the texts, at the right.
            readonly property bool trailingBelow: trailingSlot.width > 0
                && width - textsX - trailingSlot.width - spacing < 180
            width: body.width
            height: trailingBelow ? texts.height + 10 + trailingSlot.height
                                  : Math.max(tile.visible ? tile.height : 0, texts.height,
                                             trailingSlot.height)

            Rectangle {
                id: tile
                visible: root.iconName.length > 0
                width: 42
                height: 42
                radius: 12
                y: row.trailingBelow ? Math.max(0, (texts.height - height) / 2)
                                     : (row.height - height) / 2
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.12)
                AppIcon {
                    anchors.centerIn: parent
                    name: root.iconName
                    size: 22
                    color: root.accent
                }
            }

            Column {
                id: texts
                x: row.textsX
                y: row.trailingBelow ? 0 : (row.height - height) / 2
                width: row.width - row.textsX
                       - (trailingSlot.width > 0 && !row.trailingBelow ? trailingSlot.width + row.spacing : 0)
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: root.title
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.onSurfaceVariant
                }
                Text {
                    objectName: "infoCardValue"
                    textFormat: Text.PlainText
                    width: parent.width
                    text: root.value
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    visible: !root.hasLine && root.subtitle.length > 0
                    text: root.subtitle
                    wrapMode: Text.WrapAnywhere
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
                Item {
                    id: lineSlot
                    width: parent.width
                    visible: root.hasLine
                    height: visible && children.length > 0 ? children[0].implicitHeight : 0
                }
            }

            Item {
                id: trailingSlot
                x: row.width - width
                y: row.trailingBelow ? texts.height + 10 : (row.height - height) / 2
                width: childrenRect.width
                height: childrenRect.height
            }
        }

        Item {
            id: footerSlot
            width: body.width
            visible: children.length > 0
            // The footer's own height; childrenRect would follow its place too.
            height: visible && children.length > 0 ? children[0].implicitHeight : 0
        }
    }
}
