import QtQuick
import Quillo

// Crops one picture: drag the frame's corners, turn it, mirror it; the
// check applies the crop, the cross leaves without one.
Rectangle {
    id: root
    required property ImageCropEditorScreenModel model
    property AppNavigator navigator

    objectName: "imageCropEditorScreen"
    color: "black"

    Item {
        id: topRow
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 68
        VantroRoundMediaButton {
            objectName: "cropEditorClose"
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            iconName: "close"
            tooltip: root.model.texts.close
            enabled: !root.model.busy
            onClicked: root.model.close()
        }
        VantroRoundMediaButton {
            objectName: "cropEditorApply"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            iconName: "check"
            primary: true
            tooltip: root.model.texts.apply
            enabled: root.model.canApply
            onClicked: root.model.apply()
        }
    }

    Item {
        id: stage
        anchors { left: parent.left; right: parent.right; top: topRow.bottom; bottom: panel.top }

        Item {
            id: area
            objectName: "cropEditorArea"
            anchors { fill: parent; margins: 32 }

            Binding {
                target: root.model
                property: "areaSize"
                value: Qt.size(area.width, area.height)
            }

            MediaPictureItem {
                objectName: "cropEditorPicture"
                anchors.fill: parent
                visible: root.model.ready
                picture: root.model.picture
                imageRect: root.model.imageRect
            }
            CropFramePainter {
                objectName: "cropEditorFrame"
                anchors.fill: parent
                visible: root.model.ready
                imageRect: root.model.imageRect
                cropRect: root.model.cropRect
            }
            MouseArea {
                id: drag
                objectName: "cropEditorDragArea"
                property point last
                anchors.fill: parent
                enabled: root.model.ready && !root.model.busy
                onPressed: mouse => {
                    drag.last = Qt.point(mouse.x, mouse.y);
                    root.model.panStart(mouse.x, mouse.y);
                }
                onPositionChanged: mouse => {
                    root.model.panUpdate(mouse.x - drag.last.x, mouse.y - drag.last.y);
                    drag.last = Qt.point(mouse.x, mouse.y);
                }
                onReleased: root.model.panEnd()
                onCanceled: root.model.panEnd()
            }
            AppLoader {
                objectName: "cropEditorLoading"
                anchors.centerIn: parent
                visible: !root.model.ready && !root.model.unreadable
                size: 36
                color: "white"
            }
            Text {
                objectName: "cropEditorUnreadable"
                anchors.centerIn: parent
                width: Math.min(parent.width, 360)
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
    }

    VantroMediaEditorPanel {
        id: panel
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        behind: stage

        Column {
            width: panel.width
            topPadding: 14
            bottomPadding: 18
            spacing: 10
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                VantroRoundMediaButton {
                    objectName: "cropEditorRotate"
                    iconName: "rotate_left"
                    tooltip: root.model.texts.rotate
                    enabled: root.model.ready && !root.model.busy
                    onClicked: root.model.rotate90()
                }
                VantroRoundMediaButton {
                    objectName: "cropEditorFlipHorizontal"
                    iconName: "flip"
                    tooltip: root.model.texts.flipHorizontal
                    enabled: root.model.ready && !root.model.busy
                    onClicked: root.model.flipHorizontal()
                }
                VantroRoundMediaButton {
                    objectName: "cropEditorFlipVertical"
                    iconName: "swap_vert"
                    tooltip: root.model.texts.flipVertical
                    enabled: root.model.ready && !root.model.busy
                    onClicked: root.model.flipVertical()
                }
            }
            Text {
                objectName: "cropEditorHint"
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                text: root.model.texts.hint
                color: Qt.rgba(1, 1, 1, 0.6)
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
        }
    }

    // While a turn, a mirror or the crop runs: nothing else can start.
    Rectangle {
        objectName: "cropEditorBusy"
        anchors.fill: parent
        visible: root.model.busy
        color: "#88000000"
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
        }
        AppLoader {
            anchors.centerIn: parent
            size: 36
            color: "white"
        }
    }
}
