import QtQuick
import Quillo

// Frames a picked picture for an avatar: drag to move it, the wheel or a
// pinch to zoom; "Done" saves what the circle shows, back keeps nothing.
Rectangle {
    id: root
    required property AvatarCropScreenModel model
    property AppNavigator navigator
    readonly property string title: root.model.texts.title

    objectName: "avatarCropScreen"
    color: Theme.pageBackground

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.pageBackground
        AppIconButton {
            id: back
            objectName: "cropBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            iconColor: Theme.onSurface
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "cropTitle"
            anchors { left: back.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.model.texts.title
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        AppButton {
            objectName: "cropDone"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            kind: "text"
            text: root.model.texts.done
            busy: root.model.busy
            enabled: !root.model.busy && !root.model.unreadable
            onClicked: root.model.done()
        }
    }

    Item {
        id: stage
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: hint.top; bottomMargin: 16 }

        Rectangle {
            // The soft shadow around the circle.
            anchors.centerIn: viewport
            width: viewport.width + 16
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 8
            border.color: Qt.rgba(0, 0, 0, 0.06)
        }
        Rectangle {
            anchors.centerIn: viewport
            width: viewport.width + 4
            height: width
            radius: width / 2
            color: Theme.surfaceContainerHighest
        }
        AvatarCropViewport {
            id: viewport
            objectName: "cropViewport"
            anchors.centerIn: parent
            width: 300
            height: 300
            model: root.model

            Text {
                textFormat: Text.PlainText
                objectName: "cropUnreadable"
                visible: root.model.unreadable
                anchors.centerIn: parent
                width: parent.width - 64
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: root.model.texts.unreadable
                color: Theme.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }

            PinchArea {
                id: pinchArea
                property real lastScale: 1
                anchors.fill: parent
                enabled: !root.model.unreadable
                onPinchStarted: pinchArea.lastScale = 1
                onPinchUpdated: pinch => {
                    root.model.zoomAt(pinch.scale / pinchArea.lastScale, pinch.center.x, pinch.center.y);
                    pinchArea.lastScale = pinch.scale;
                }

                MouseArea {
                    id: drag
                    objectName: "cropDragArea"
                    property point last
                    anchors.fill: parent
                    enabled: !root.model.unreadable
                    cursorShape: drag.pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                    onPressed: mouse => drag.last = Qt.point(mouse.x, mouse.y)
                    onPositionChanged: mouse => {
                        root.model.panBy(mouse.x - drag.last.x, mouse.y - drag.last.y);
                        drag.last = Qt.point(mouse.x, mouse.y);
                    }
                    // One notch (120) zooms by a fifth, about the pointer.
                    onWheel: wheel => root.model.zoomAt(Math.pow(1.2, wheel.angleDelta.y / 120),
                                                        wheel.x, wheel.y)
                }
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        id: hint
        objectName: "cropHint"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24 }
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: root.model.texts.hint
        color: Theme.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
}
