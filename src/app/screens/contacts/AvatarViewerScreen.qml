import QtQuick
import Quillo

// A person's or group's picture at full size on black. The wheel zooms about
// the pointer, a double click zooms to 2.5 and back, a drag pans while
// zoomed; unzoomed, a click beside the picture, Escape or a long enough
// vertical drag closes the page.
Item {
    id: root
    required property AvatarViewerScreenModel model
    property AppNavigator navigator
    readonly property string title: ""

    // Drag to dismiss: nothing moves for the first 80 px, then the page
    // follows the pointer and the background fades.
    property real dragOffset: 0
    property real dragDistance: 0
    property bool dismissing: false
    readonly property real fade: Math.max(0.35, Math.min(1, 1 - Math.abs(root.dragOffset) / Math.max(1, root.height) * 0.65))
    readonly property bool hasPicture: picture.status === Image.Ready
    readonly property real aspect: root.hasPicture && picture.implicitHeight > 0
                                   ? picture.implicitWidth / picture.implicitHeight : 0
    readonly property bool zoomed: zoom.zoomed

    objectName: "avatarViewerScreen"
    focus: true
    Keys.onEscapePressed: root.close()
    // Keys come here: once the page is in its frame, and again on any press.
    Component.onCompleted: Qt.callLater(root.forceActiveFocus)

    function close() {
        if (root.navigator) root.navigator.popAppRoute();
    }
    function dismissDrag(dy) {
        if (root.zoomed) return;
        if (root.dismissing) {
            root.dragOffset += dy;
            return;
        }
        root.dragDistance += dy;
        if (Math.abs(root.dragDistance) >= 80) {
            root.dismissing = true;
            root.dragOffset = root.dragDistance - (root.dragDistance > 0 ? 80 : -80);
        }
    }
    function dismissEnd() {
        const wasDismissing = root.dismissing;
        root.dismissing = false;
        root.dragDistance = 0;
        if (root.zoomed || !wasDismissing) return;
        if (Math.abs(root.dragOffset) >= 0.17 * root.height) root.close();
        else root.dragOffset = 0;
    }

    GalleryZoom {
        id: zoom
        boxWidth: box.width
        boxHeight: box.height
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: root.fade
    }

    Item {
        id: pages
        width: root.width
        height: root.height
        y: root.dragOffset
        opacity: root.fade

        Item {
            // The picture's box: contain-fitted with the picture's own shape.
            id: box
            objectName: "avatarViewerBox"
            readonly property bool fitsWidth: root.aspect > 0 && root.width / root.aspect <= root.height
            width: root.aspect <= 0 ? 0 : (fitsWidth ? root.width : root.height * root.aspect)
            height: root.aspect <= 0 ? 0 : (fitsWidth ? root.width / root.aspect : root.height)
            x: (root.width - width) / 2
            y: (root.height - height) / 2
        }
        Image {
            id: picture
            objectName: "avatarViewerImage"
            x: box.x
            y: box.y
            width: box.width
            height: box.height
            visible: root.hasPicture
            asynchronous: true
            smooth: true
            mipmap: true
            // About three times the width shown, so zooming in stays sharp.
            sourceSize.width: Math.max(720, Math.min(3840, Math.round(Screen.devicePixelRatio * root.width * 3)))
            source: root.model.localSource !== "" ? root.model.localSource
                    : MediaImages.url(root.model.avatarUrl, MediaImages.generation)
            transform: [
                Scale { xScale: zoom.scale; yScale: zoom.scale },
                Translate { x: zoom.translateX; y: zoom.translateY }
            ]
        }
        AppLoader {
            objectName: "avatarViewerLoader"
            anchors.centerIn: parent
            visible: picture.status === Image.Loading || picture.status === Image.Null
            size: 36
            color: "white"
        }
        AppIcon {
            objectName: "avatarViewerBroken"
            anchors.centerIn: parent
            visible: picture.status === Image.Error
            name: "broken_image"
            size: 64
            color: "white"
        }
    }

    MouseArea {
        id: gestures
        objectName: "avatarViewerGestures"
        property point last
        property point pressedAt
        property bool pressedOnPicture: false
        anchors.fill: parent

        function onPicture(x, y) {
            return root.hasPicture && x >= box.x && x <= box.x + box.width
                    && y >= box.y && y <= box.y + box.height;
        }

        onPressed: mouse => {
            root.forceActiveFocus();
            zoom.stop();
            gestures.last = Qt.point(mouse.x, mouse.y);
            gestures.pressedAt = gestures.last;
            gestures.pressedOnPicture = gestures.onPicture(mouse.x, mouse.y);
        }
        onPositionChanged: mouse => {
            const dx = mouse.x - gestures.last.x;
            const dy = mouse.y - gestures.last.y;
            gestures.last = Qt.point(mouse.x, mouse.y);
            if (root.zoomed) {
                if (gestures.pressedOnPicture) zoom.panBy(dx, dy);
            } else {
                root.dismissDrag(dy);
            }
        }
        onReleased: root.dismissEnd()
        onClicked: mouse => {
            const moved = Math.abs(mouse.x - gestures.pressedAt.x) + Math.abs(mouse.y - gestures.pressedAt.y);
            // A click beside the picture closes, once it is clear it is not
            // the first click of a double click.
            if (moved < 8 && !root.zoomed && !gestures.onPicture(mouse.x, mouse.y))
                singleTap.restart();
        }
        onDoubleClicked: mouse => {
            singleTap.stop();
            zoom.doubleTap(mouse.x - box.x, mouse.y - box.y);
        }
        onWheel: wheel => {
            if (!gestures.onPicture(wheel.x, wheel.y)) return;
            const dy = wheel.pixelDelta.y !== 0 ? -wheel.pixelDelta.y : -wheel.angleDelta.y / 2;
            zoom.wheel(dy, wheel.x - box.x, wheel.y - box.y);
        }
    }
    Timer {
        id: singleTap
        interval: 300
        onTriggered: root.close()
    }

    Item {
        id: topBar
        objectName: "avatarViewerBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        opacity: root.zoomed ? 0 : root.fade
        enabled: !root.zoomed
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.72) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        AppIconButton {
            id: back
            objectName: "avatarViewerBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 22
            iconColor: "white"
            tooltip: root.model.texts.back
            onClicked: root.close()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "avatarViewerLabel"
            anchors.centerIn: parent
            text: "1 / 1"
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.Medium
        }
        Row {
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 4
            visible: root.model.canCopyAndSave
            AppIconButton {
                objectName: "avatarViewerCopy"
                iconName: "content_copy"
                iconColor: "white"
                tooltip: root.model.texts.copy
                onClicked: root.model.copyToClipboard()
            }
            AppIconButton {
                objectName: "avatarViewerSave"
                iconName: "download"
                iconColor: "white"
                tooltip: root.model.texts.save
                onClicked: root.model.save()
            }
        }
    }
}
