import QtQuick
import Quillo

// One page of the gallery: a picture contain-fitted with its own shape, which
// the wheel zooms about the pointer, a double click zooms to 2.5 and back and
// a drag pans while zoomed; or a video's poster. Unzoomed, vertical drags go
// to the gallery's drag to dismiss and a click beside the picture closes it.
Item {
    id: page

    required property int index
    required property bool isVideo
    required property string reference
    required property string localSource
    required property bool onThumbnail
    required property real aspect
    required property bool broken
    // The gallery's drag to dismiss has engaged: the pager may not take over.
    property bool dismissing: false
    // A video page's player (the gallery's), null for pictures.
    property GalleryVideoPageModel video: null

    readonly property bool zoomed: zoom.zoomed
    readonly property bool hasPicture: picture.status === Image.Ready
    // About three times the width shown, so zooming in stays sharp; a
    // thumbnail is never decoded wider than 720.
    readonly property int decodeWidth: page.onThumbnail ? 720
        : Math.max(720, Math.min(3840, Math.round(Screen.devicePixelRatio * page.width * 3)))

    signal needsAspect(int row)
    signal failed(int row)
    signal dismissDrag(real dy)
    signal dismissEnd()
    signal backgroundTap()

    objectName: "galleryPage_" + page.index
    Component.onCompleted: page.needsAspect(page.index)

    GalleryZoom {
        id: zoom
        boxWidth: box.width
        boxHeight: box.height
    }

    Item {
        // The picture's box: contain-fitted with the picture's own shape.
        id: box
        objectName: "galleryBox"
        readonly property bool fitsWidth: page.aspect > 0 && page.width / page.aspect <= page.height
        width: page.aspect <= 0 ? 0 : (fitsWidth ? page.width : page.height * page.aspect)
        height: page.aspect <= 0 ? 0 : (fitsWidth ? page.width / page.aspect : page.height)
        x: (page.width - width) / 2
        y: (page.height - height) / 2
    }

    Rectangle {
        // A video without a poster, or whose poster failed.
        objectName: "galleryVideoPlaceholder"
        x: box.x
        y: box.y
        width: box.width
        height: box.height
        visible: page.isVideo && page.video === null && (page.broken || page.reference === "")
        color: "#2C2838"
    }

    Image {
        id: picture
        objectName: "galleryPicture"
        x: box.x
        y: box.y
        width: box.width
        height: box.height
        visible: page.hasPicture && box.width > 0 && page.video === null
        asynchronous: true
        // Nothing kept once the page goes: paging through many large
        // pictures keeps the memory flat.
        cache: false
        smooth: true
        mipmap: true
        sourceSize.width: page.decodeWidth
        source: page.broken || box.width <= 0 || page.video !== null ? ""
                : page.localSource !== "" ? page.localSource
                : page.reference !== "" ? MediaImages.url(page.reference, MediaImages.generation) : ""
        transform: [
            Scale { xScale: zoom.scale; yScale: zoom.scale },
            Translate { x: zoom.translateX; y: zoom.translateY }
        ]
        onStatusChanged: {
            if (picture.status === Image.Error)
                page.failed(page.index);
        }
    }

    AppIcon {
        objectName: "galleryPlay"
        anchors.centerIn: box
        visible: page.isVideo && page.video === null && box.width > 0
        name: "play_circle"
        size: 64
        color: Qt.rgba(1, 1, 1, 0.85)
    }
    AppLoader {
        objectName: "galleryLoader"
        anchors.centerIn: parent
        visible: page.video === null && !page.broken && (page.aspect <= 0 || picture.status === Image.Loading)
        size: 36
        color: "white"
    }
    AppIcon {
        objectName: "galleryBroken"
        anchors.centerIn: parent
        visible: page.broken && !page.isVideo
        name: "broken_image"
        size: 64
        color: "white"
    }

    MouseArea {
        id: gestures
        objectName: "galleryGestures"
        property point last
        // In the window's coordinates: the page itself moves with a dismiss drag.
        property point lastInWindow
        property point pressedAt
        property bool pressedOnPicture: false
        anchors.fill: parent
        preventStealing: page.dismissing || page.zoomed

        function onPicture(x, y) {
            return box.width > 0 && x >= box.x && x <= box.x + box.width
                    && y >= box.y && y <= box.y + box.height;
        }

        onPressed: mouse => {
            zoom.stop();
            gestures.last = Qt.point(mouse.x, mouse.y);
            gestures.lastInWindow = gestures.mapToItem(null, mouse.x, mouse.y);
            gestures.pressedAt = gestures.last;
            gestures.pressedOnPicture = gestures.onPicture(mouse.x, mouse.y);
        }
        onPositionChanged: mouse => {
            const dx = mouse.x - gestures.last.x;
            const dy = mouse.y - gestures.last.y;
            const inWindow = gestures.mapToItem(null, mouse.x, mouse.y);
            const windowDy = inWindow.y - gestures.lastInWindow.y;
            gestures.last = Qt.point(mouse.x, mouse.y);
            gestures.lastInWindow = inWindow;
            if (page.zoomed) {
                if (gestures.pressedOnPicture) zoom.panBy(dx, dy);
            } else {
                page.dismissDrag(windowDy);
            }
        }
        onReleased: page.dismissEnd()
        // The pager took a sideways swipe over.
        onCanceled: page.dismissEnd()
        onClicked: mouse => {
            const moved = Math.abs(mouse.x - gestures.pressedAt.x) + Math.abs(mouse.y - gestures.pressedAt.y);
            // A click beside the picture closes, once it is clear it is not
            // the first click of a double click.
            if (moved >= 8) return;
            // A tap anywhere on a video shows or hides its controls.
            if (page.video !== null) page.video.tapSurface();
            else if (!page.zoomed && !gestures.onPicture(mouse.x, mouse.y))
                singleTap.restart();
        }
        onDoubleClicked: mouse => {
            singleTap.stop();
            if (!page.isVideo && page.hasPicture)
                zoom.doubleTap(mouse.x - box.x, mouse.y - box.y);
        }
        onWheel: wheel => {
            if (page.isVideo || !page.hasPicture || !gestures.onPicture(wheel.x, wheel.y)) return;
            const dy = wheel.pixelDelta.y !== 0 ? -wheel.pixelDelta.y : -wheel.angleDelta.y / 2;
            zoom.wheel(dy, wheel.x - box.x, wheel.y - box.y);
        }
    }
    Loader {
        // A video page's player view, made once with the page's player.
        id: videoLoader
        objectName: "galleryVideo"
        anchors.fill: parent
        Component.onCompleted: {
            if (page.video !== null)
                videoLoader.setSource("GalleryVideoView.qml", { video: page.video });
        }
    }
    Timer {
        id: singleTap
        interval: 300
        onTriggered: page.backgroundTap()
    }
}
