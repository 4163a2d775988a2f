pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtMultimedia
import Quillo

// The preview between taking or picking a photo or video and sending it:
// the media large, drawing and cropping for an image, trimming and a send
// quality for a video, a caption, and Send.
FocusScope {
    id: root
    required property MediaCapturePreviewScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts

    objectName: "capturePreviewScreen"
    readonly property string title: ""
    focus: true

    function isEnter(event) {
        return event.key === Qt.Key_Return || event.key === Qt.Key_Enter
    }

    // Enter anywhere but in the caption sends; the caption has its own.
    Keys.onPressed: (event) => {
        if (root.isEnter(event) && !captionField.activeFocus)
            event.accepted = root.model.enterKey((event.modifiers & Qt.ShiftModifier) !== 0)
    }
    Component.onCompleted: root.forceActiveFocus()

    Connections {
        target: root.model
        function onCaptionFocusRequested(focus) {
            if (focus) {
                captionField.forceActiveFocus()
            } else {
                // The field gives up its focus within the page too, or the
                // page would hand the focus straight back to it.
                captionField.focus = false
                root.forceActiveFocus()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Item {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 60
        z: 2
        VantroRoundMediaButton {
            objectName: "previewBack"
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            tooltip: root.texts.back
            enabled: !root.model.busy
            onClicked: root.model.back()
        }
    }

    Item {
        id: mediaArea
        objectName: "previewMediaArea"
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: videoControls.top }
        clip: true

        // --- the image ---
        Item {
            id: zoomer
            anchors.fill: parent
            visible: !root.model.isVideo
            transformOrigin: Item.Center

            Image {
                id: picture
                objectName: "previewImage"
                anchors.fill: parent
                source: root.model.isVideo ? "" : root.model.imageSource
                fillMode: Image.PreserveAspectFit
                autoTransform: true
                asynchronous: true
                cache: false
                sourceSize.width: 2048
                sourceSize.height: 2048
            }
            StrokePainter {
                objectName: "previewStrokes"
                anchors.fill: parent
                visible: root.model.hasStrokes && root.model.imageSize.width > 0
                strokes: root.model.strokes
                inProgressColor: "#E53935"
                strokeWidth: 4
                imageRect: {
                    const w = root.model.imageSize.width
                    const h = root.model.imageSize.height
                    if (w <= 0 || h <= 0 || zoomer.width <= 0 || zoomer.height <= 0) return Qt.rect(0, 0, 0, 0)
                    const s = Math.min(zoomer.width / w, zoomer.height / h)
                    return Qt.rect((zoomer.width - w * s) / 2, (zoomer.height - h * s) / 2, w * s, h * s)
                }
            }
            WheelHandler {
                target: zoomer
                property: "scale"
                targetScaleMultiplier: 1.1
                targetTransformAroundCursor: false
            }
            PinchHandler {
                target: zoomer
                minimumScale: 1
                maximumScale: 4
                minimumRotation: 0
                maximumRotation: 0
            }
            DragHandler {
                target: zoomer
                enabled: zoomer.scale > 1.01
                onActiveChanged: if (!active && zoomer.scale <= 1.01) { zoomer.x = 0; zoomer.y = 0 }
            }
            // Zoomed between 1 and 4; back at 1 the picture sits where it started.
            onScaleChanged: {
                if (scale < 1) scale = 1
                else if (scale > 4) scale = 4
                if (scale <= 1.01) { x = 0; y = 0 }
            }
        }

        // --- the video ---
        MouseArea {
            objectName: "previewVideoSurface"
            anchors.fill: parent
            visible: root.model.isVideo
            onClicked: root.model.surfaceTap()
        }
        Item {
            id: videoBox
            anchors.centerIn: parent
            visible: root.model.isVideo && root.model.videoReady
            width: Math.min(parent.width, parent.height * root.model.videoAspect)
            height: width / root.model.videoAspect

            VideoOutput {
                id: videoOut
                objectName: "previewVideoOutput"
                anchors.fill: parent
                fillMode: VideoOutput.PreserveAspectFit
                Component.onCompleted: if (root.model.isVideo) root.model.attachVideoSink(videoOut.videoSink)
                // The player must not draw into a sink that goes with this view.
                Component.onDestruction: if (root.model && root.model.isVideo) root.model.attachVideoSink(null)
            }
            MediaTrimBackground {
                objectName: "previewPoster"
                anchors.fill: parent
                visible: root.model.posterVisible
                thumbnails: root.model.poster
            }
        }
        AppLoader {
            objectName: "previewVideoLoading"
            anchors.centerIn: parent
            visible: root.model.isVideo && !root.model.videoReady && !root.model.videoFailed
            size: 36
            color: "white"
        }
        Text {
            objectName: "previewVideoError"
            anchors.centerIn: parent
            width: parent.width - 48
            visible: root.model.isVideo && root.model.videoFailed
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.texts.unplayable
            color: Qt.rgba(1, 1, 1, 0.8)
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
        Item {
            id: playControl
            objectName: "previewPlayPause"
            readonly property bool shown: root.model.controlsVisible
            anchors.horizontalCenter: parent.horizontalCenter
            y: (parent.height - height) / 2 + (shown ? 0 : height * 0.08)
            width: 56
            height: 56
            visible: root.model.isVideo && root.model.videoReady
            opacity: shown ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
            Behavior on y { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Qt.rgba(0, 0, 0, 0.42)
            }
            AppIcon {
                anchors.centerIn: parent
                name: root.model.playing ? "pause" : "play_arrow"
                size: root.model.playing ? 30 : 32
                color: "white"
            }
            MouseArea {
                anchors.fill: parent
                enabled: playControl.shown && !root.model.busy
                cursorShape: Qt.PointingHandCursor
                onClicked: root.model.playPause()
            }
            Accessible.role: Accessible.Button
            Accessible.name: root.model.playing ? root.texts.pause : root.texts.play
        }
    }

    Column {
        id: videoControls
        anchors { left: parent.left; right: parent.right; bottom: panel.top }
        visible: root.model.isVideo
        height: root.model.isVideo ? implicitHeight : 0

        Item {
            width: parent.width
            height: 44
            Text {
                objectName: "previewSendAs"
                anchors { left: parent.left; leftMargin: 30; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: root.texts.sendAs
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            Row {
                objectName: "previewQuality"
                anchors { right: parent.right; rightMargin: 30; verticalCenter: parent.verticalCenter }
                spacing: 2
                Repeater {
                    model: [{ label: "SD", name: "qualitySd" }, { label: "HD", name: "qualityHd" }, { label: "2K", name: "quality2k" }]
                    delegate: Rectangle {
                        id: segment
                        required property var modelData
                        required property int index
                        readonly property bool selected: root.model.quality === segment.index
                        objectName: segment.modelData.name
                        width: 48
                        height: 28
                        radius: segment.index === 1 ? 0 : 8
                        color: segment.selected ? Qt.rgba(1, 1, 1, 0.22) : Qt.rgba(1, 1, 1, 0.08)
                        Text {
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: segment.modelData.label
                            color: segment.selected ? "white" : Qt.rgba(1, 1, 1, 0.7)
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            font.weight: segment.selected ? Font.DemiBold : Font.Normal
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: !root.model.busy
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.model.quality = segment.index
                        }
                    }
                }
            }
        }
        Item {
            width: parent.width
            height: 56 + 8 + 4
            MediaTrimStrip {
                objectName: "previewTrimStrip"
                anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 30; rightMargin: 30; topMargin: 8 }
                thumbnails: root.model.thumbnails
                loading: root.model.thumbnailsLoading && root.model.thumbnails.length === 0
                durationMs: root.model.durationMs
                startMs: root.model.trimStartMs
                endMs: root.model.trimEndMs
                playheadMs: root.model.playheadMs
                minDurationMs: 1000
                enabled: !root.model.busy
                onRangeChanged: (start, end) => root.model.trimRangeChanged(start, end)
                onSeek: (ms) => root.model.trimSeek(ms)
                onHandleScrub: (ms) => root.model.trimHandleScrub(ms)
            }
        }
    }

    VantroMediaEditorPanel {
        id: panel
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        behind: mediaArea

        Column {
            x: 16
            width: panel.width - 32
            topPadding: 12
            bottomPadding: 30
            spacing: 8

            Item {
                id: captionRow
                objectName: "previewCaptionRow"
                readonly property bool showField: root.model.editingCaption || root.model.caption.length > 0
                width: parent.width
                height: showField ? Math.max(44, captionBox.height) : 44

                Text {
                    objectName: "previewAddMessage"
                    anchors.centerIn: parent
                    visible: !captionRow.showField
                    textFormat: Text.PlainText
                    text: root.texts.addMessage
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                }
                MouseArea {
                    anchors.fill: parent
                    visible: !captionRow.showField
                    enabled: !root.model.busy
                    onClicked: root.model.beginCaptionEdit()
                }
                Rectangle {
                    id: captionBox
                    visible: captionRow.showField
                    anchors { left: parent.left; right: root.model.editingCaption ? check.left : parent.right; rightMargin: root.model.editingCaption ? 6 : 0; verticalCenter: parent.verticalCenter }
                    height: Math.min(captionField.implicitHeight, captionField.lineHeight * 4 + 20)
                    radius: 18
                    color: "#3A3A3C"
                    clip: true
                    TextArea {
                        id: captionField
                        objectName: "previewCaption"
                        readonly property real lineHeight: fontMetrics.height
                        anchors.fill: parent
                        leftPadding: 14
                        rightPadding: 14
                        topPadding: 10
                        bottomPadding: 10
                        background: null
                        wrapMode: TextEdit.Wrap
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        text: root.model.caption
                        enabled: !root.model.busy
                        onTextChanged: if (root.model.caption !== text) root.model.caption = text
                        onActiveFocusChanged: root.model.captionFocusChanged(activeFocus)
                        Keys.onPressed: (event) => {
                            if (root.isEnter(event))
                                event.accepted = root.model.enterKey((event.modifiers & Qt.ShiftModifier) !== 0)
                        }
                        FontMetrics {
                            id: fontMetrics
                            font: captionField.font
                        }
                    }
                }
                VantroRoundMediaButton {
                    id: check
                    objectName: "previewCaptionDone"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    visible: root.model.editingCaption
                    primary: true
                    iconName: "check"
                    tooltip: root.texts.done
                    onClicked: root.model.finishCaptionEdit()
                }
            }

            Item {
                objectName: "previewToolRow"
                width: parent.width
                height: 44
                visible: !root.model.editingCaption

                Row {
                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !root.model.isVideo
                    VantroRoundMediaButton {
                        objectName: "previewDraw"
                        iconName: "brush"
                        tooltip: root.texts.draw
                        enabled: !root.model.busy
                        onClicked: root.model.openDrawEditor()
                    }
                    VantroRoundMediaButton {
                        objectName: "previewCrop"
                        iconName: "crop_rotate"
                        tooltip: root.texts.crop
                        enabled: !root.model.busy
                        onClicked: root.model.openCropEditor()
                    }
                }
                Item {
                    id: sendButton
                    objectName: "previewSend"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    width: 42
                    height: 42
                    Accessible.role: Accessible.Button
                    Accessible.name: root.texts.send
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: "#2F6FED"
                        opacity: sendMouse.pressed ? 0.8 : 1
                    }
                    AppIcon {
                        anchors.centerIn: parent
                        name: "arrow_upward"
                        size: 26
                        color: "white"
                    }
                    MouseArea {
                        id: sendMouse
                        anchors.fill: parent
                        enabled: !root.model.busy
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.model.send()
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "previewBusy"
        anchors.fill: parent
        visible: root.model.busy
        color: "#88000000"
        z: 10
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
        }
        AppLoader {
            anchors.centerIn: parent
            size: 36
            color: "white"
        }
    }
}
