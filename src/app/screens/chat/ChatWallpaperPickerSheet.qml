pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The wallpaper picker as a bottom sheet over a dimmed window: a drag
// handle, the title, for a chat the line saying only this user sees it, and
// the tiles three to a row. A tap outside closes it.
Item {
    id: sheet

    property ChatWallpaperPickerModel model: null
    property bool shown: false

    signal closed()

    objectName: "wallpaperPickerSheet"
    focus: true
    Keys.onEscapePressed: sheet.close()
    Component.onCompleted: sheet.shown = true

    function close() {
        if (!sheet.shown)
            return;
        sheet.shown = false;
        closeTimer.start();
    }

    Timer {
        id: closeTimer
        interval: 200
        onTriggered: sheet.closed()
    }
    Connections {
        target: sheet.model
        function onCloseRequested() { sheet.close(); }
    }

    Rectangle {
        anchors.fill: parent
        color: "#66000000"
        opacity: sheet.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        MouseArea {
            anchors.fill: parent
            onClicked: sheet.close()
        }
    }

    Rectangle {
        id: panel
        objectName: "wallpaperPickerPanel"
        width: Math.min(sheet.width, 440)
        height: content.implicitHeight + 24 + radius
        x: (sheet.width - width) / 2
        // The lower corners sit below the window edge, so only the top ones show.
        y: sheet.shown ? sheet.height - height + radius : sheet.height
        radius: Theme.sheetRadius
        color: Theme.surface
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

        // Clicks on the sheet itself do not close it.
        MouseArea {
            anchors.fill: parent
        }

        Column {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20; topMargin: 10 }
            spacing: 0

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: Theme.outlineVariant
            }
            Item { width: 1; height: 14 }
            Text {
                textFormat: Text.PlainText
                objectName: "wallpaperPickerTitle"
                width: parent.width
                text: sheet.model ? sheet.model.title : ""
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
                color: Theme.onSurface
            }
            Text {
                textFormat: Text.PlainText
                objectName: "wallpaperPickerSubtitle"
                width: parent.width
                topPadding: 4
                visible: text.length > 0
                text: sheet.model ? sheet.model.subtitle : ""
                wrapMode: Text.WordWrap
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.onSurfaceVariant
            }
            Item { width: 1; height: 16 }
            Grid {
                id: grid
                readonly property real cell: (width - 2 * columnSpacing) / 3
                width: parent.width
                columns: 3
                columnSpacing: 12
                rowSpacing: 12
                opacity: sheet.model && sheet.model.busy ? 0.6 : 1

                Repeater {
                    model: sheet.model ? sheet.model.tiles : []
                    ChatWallpaperSwatch {
                        id: tile
                        required property var modelData
                        objectName: "wallpaperTile_" + modelData.key
                        width: grid.cell
                        height: implicitHeight
                        label: modelData.label
                        hasGradient: modelData.gradient
                        topColor: modelData.gradient ? modelData.top : "transparent"
                        bottomColor: modelData.gradient ? modelData.bottom : "transparent"
                        icon: modelData.icon
                        selected: modelData.selected
                        onTapped: sheet.model.choose(tile.modelData.key)
                    }
                }
            }
        }
    }
}
