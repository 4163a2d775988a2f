pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// Draws freehand strokes over one picture in one of eight colours; undo
// takes back the last stroke, the check hands the strokes back, the cross
// leaves without them.
Rectangle {
    id: root
    required property ImageDrawEditorScreenModel model
    property AppNavigator navigator

    objectName: "imageDrawEditorScreen"
    color: "black"

    Item {
        id: topRow
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 68
        VantroRoundMediaButton {
            objectName: "drawEditorUndo"
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            iconName: "undo"
            tooltip: root.model.texts.undo
            enabled: root.model.canUndo
            onClicked: root.model.undo()
        }
    }

    Item {
        id: area
        objectName: "drawEditorArea"
        anchors { left: parent.left; right: parent.right; top: topRow.bottom; bottom: panel.top }

        Binding {
            target: root.model
            property: "areaSize"
            value: Qt.size(area.width, area.height)
        }

        MediaPictureItem {
            objectName: "drawEditorPicture"
            anchors.fill: parent
            visible: root.model.ready
            picture: root.model.picture
            imageRect: root.model.imageRect
        }
        StrokePainter {
            objectName: "drawEditorStrokes"
            anchors.fill: parent
            visible: root.model.ready
            strokes: root.model.strokes
            inProgress: root.model.inProgress
            inProgressColor: root.model.currentColor
            strokeWidth: 4
            imageRect: root.model.imageRect
        }
        MouseArea {
            objectName: "drawEditorCanvas"
            anchors.fill: parent
            enabled: root.model.ready
            cursorShape: Qt.CrossCursor
            onPressed: mouse => root.model.startStroke(mouse.x, mouse.y)
            onPositionChanged: mouse => root.model.extendStroke(mouse.x, mouse.y)
            onReleased: root.model.endStroke()
            onCanceled: root.model.endStroke()
        }
        AppLoader {
            objectName: "drawEditorLoading"
            anchors.centerIn: parent
            visible: !root.model.ready && !root.model.unreadable
            size: 36
            color: "white"
        }
        Text {
            objectName: "drawEditorUnreadable"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 360)
            visible: root.model.unreadable
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.model.texts.unreadable
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
    }

    VantroMediaEditorPanel {
        id: panel
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        behind: area

        Column {
            width: panel.width
            topPadding: 14
            bottomPadding: 18
            spacing: 12
            ListView {
                id: swatches
                objectName: "drawEditorPalette"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 24, contentWidth)
                height: 36
                orientation: ListView.Horizontal
                spacing: 12
                clip: true
                interactive: contentWidth > width
                model: root.model.palette
                delegate: Rectangle {
                    id: swatch
                    required property color modelData
                    required property int index
                    readonly property bool chosen: Qt.colorEqual(swatch.modelData, root.model.currentColor)
                    objectName: "drawEditorSwatch" + swatch.index
                    width: 32
                    height: 32
                    y: 2
                    radius: 16
                    color: swatch.modelData
                    border.width: swatch.chosen ? 2.5 : 1
                    border.color: swatch.chosen ? "white" : Qt.rgba(1, 1, 1, 0.24)
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.model.chooseColor(swatch.modelData)
                    }
                }
            }
            Item {
                width: parent.width
                height: 44
                VantroRoundMediaButton {
                    objectName: "drawEditorClose"
                    anchors { left: parent.left; leftMargin: 16 }
                    iconName: "close"
                    tooltip: root.model.texts.close
                    onClicked: root.model.close()
                }
                VantroRoundMediaButton {
                    objectName: "drawEditorDone"
                    anchors { right: parent.right; rightMargin: 16 }
                    iconName: "check"
                    primary: true
                    tooltip: root.model.texts.done
                    onClicked: root.model.done()
                }
            }
        }
    }
}
