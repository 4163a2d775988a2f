pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The chosen image on a preview of the board's frame: pinch, the wheel or
// +/- scale it, a drag or the arrow keys move it; "Add to board" takes it.
Rectangle {
    id: root
    required property BoardImagePlacementScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts

    objectName: "boardPlacementScreen"
    color: Theme.pageBackground
    focus: true

    // Once the page is in place, so that closing it again is an ordinary pop.
    Timer {
        interval: 0
        running: true
        onTriggered: root.model.checkDecoded()
    }
    Keys.onPressed: (event) => {
        const step = 12;
        if (event.key === Qt.Key_Plus || event.key === Qt.Key_Equal) root.model.zoomBy(1.1);
        else if (event.key === Qt.Key_Minus) root.model.zoomBy(1 / 1.1);
        else if (event.key === Qt.Key_Left) root.model.moveBy(-step, 0);
        else if (event.key === Qt.Key_Right) root.model.moveBy(step, 0);
        else if (event.key === Qt.Key_Up) root.model.moveBy(0, -step);
        else if (event.key === Qt.Key_Down) root.model.moveBy(0, step);
        else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) root.model.confirm();
        else return;
        event.accepted = true;
    }

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground
        AppIconButton {
            id: back
            objectName: "boardPlacementBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            tooltip: root.texts.back
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "boardPlacementTitle"
            anchors { left: back.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.texts.title
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
        AppButton {
            objectName: "boardPlacementConfirm"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            kind: "text"
            enabled: root.model.canConfirm
            text: root.texts.confirm
            onClicked: root.model.confirm()
        }
    }
    Text {
        id: help
        textFormat: Text.PlainText
        objectName: "boardPlacementHelp"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; margins: 16 }
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: root.texts.help
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: Theme.onSurfaceVariant
    }
    Item {
        id: room
        anchors { left: parent.left; right: parent.right; top: help.bottom; bottom: parent.bottom; topMargin: 8; bottomMargin: 12 }
        onWidthChanged: root.model.setRoom(width, height)
        onHeightChanged: root.model.setRoom(width, height)
        Component.onCompleted: root.model.setRoom(width, height)

        Rectangle {
            id: frame
            objectName: "boardPlacementFrame"
            anchors.centerIn: parent
            width: root.model.frameSize.width
            height: root.model.frameSize.height
            color: "white"
            border.color: "#D8D2EA"
            clip: true
            Image {
                objectName: "boardPlacementImage"
                x: root.model.imageRect.x
                y: root.model.imageRect.y
                width: root.model.imageRect.width
                height: root.model.imageRect.height
                source: root.model.imageUrl
                fillMode: Image.Stretch
                asynchronous: true
            }
            AppLoader {
                anchors.centerIn: parent
                visible: !root.model.decoded
                size: 36
            }
            PinchHandler {
                target: null
                onActiveChanged: if (active) root.model.beginScale()
                onActiveScaleChanged: if (active) root.model.updateScale(activeScale)
            }
            DragHandler {
                id: drag
                target: null
                property point last
                onActiveChanged: drag.last = drag.centroid.position
                onCentroidChanged: {
                    if (!drag.active) return;
                    const at = drag.centroid.position;
                    root.model.moveBy(at.x - drag.last.x, at.y - drag.last.y);
                    drag.last = at;
                }
            }
            WheelHandler {
                target: null
                onWheel: (event) => root.model.zoomBy(event.angleDelta.y > 0 ? 1.1 : 1 / 1.1)
            }
        }
    }
}
