import QtQuick
import QtMultimedia
import Quillo

// A gallery page's video: its poster with the download's progress while it
// loads, the picture with a fading control bar once it plays, or the failure
// with a way out to the system's player. Taps on the picture come from the
// page's own gesture area; only the bar takes the pointer here.
Item {
    id: root

    required property GalleryVideoPageModel video
    readonly property var fitted: root.fit(root.video?.state === GalleryVideoPageModel.Ready
                                           ? (root.video?.videoAspect ?? 0) : (root.video?.posterAspect ?? 0))

    function fit(aspect) {
        if (root.width <= 0 || root.height <= 0 || aspect <= 0) return Qt.size(root.width, root.height);
        const h = root.width / aspect;
        return h > root.height ? Qt.size(aspect * root.height, root.height) : Qt.size(root.width, h);
    }

    // Loading: the poster, darkened, under the progress.
    Item {
        objectName: "videoLoading"
        anchors.fill: parent
        visible: root.video?.state === GalleryVideoPageModel.Loading

        Rectangle {
            anchors.centerIn: parent
            width: root.fitted.width
            height: root.fitted.height
            color: "#1A1A1E"
            MediaImage {
                anchors.fill: parent
                visible: (root.video?.posterReference ?? "") !== ""
                reference: root.video?.posterReference ?? ""
            }
            AppIcon {
                anchors.centerIn: parent
                visible: (root.video?.posterReference ?? "") === ""
                name: "videocam"
                size: 96
                color: Qt.rgba(1, 1, 1, 0.12)
            }
            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.45)
            }
        }
        Column {
            anchors.centerIn: parent
            spacing: 12
            AppLoader {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 44
                color: "white"
                progress: (root.video?.fraction ?? -1) >= 0 ? root.video?.fraction : undefined
            }
            Text {
                objectName: "videoLoadingText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.video?.loadingText ?? ""
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }
    }

    // Failed.
    Column {
        objectName: "videoError"
        anchors.centerIn: parent
        visible: root.video?.state === GalleryVideoPageModel.Error
        spacing: 16
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.video?.texts?.failed ?? ""
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 16
        }
        AppButton {
            objectName: "videoOpenDefault"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.video?.texts?.openDefault ?? ""
            iconName: "open_in_new"
            onClicked: root.video?.openInDefaultPlayer()
        }
    }

    // Playing.
    Item {
        id: frame
        objectName: "videoFrame"
        anchors.centerIn: parent
        width: root.fitted.width
        height: root.fitted.height
        visible: root.video?.state === GalleryVideoPageModel.Ready

        VideoOutput {
            id: output
            objectName: "videoOutput"
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectFit
            Component.onCompleted: root.video?.attachVideoSink(output.videoSink)
        }

        Item {
            id: controls
            anchors.fill: parent
            opacity: root.video?.controlsVisible ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: Math.min(parent.height, 140)
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.6) }
                }
            }
            VideoScrubBar {
                objectName: "videoScrubBar"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 10 }
                enabled: root.video?.controlsVisible ?? false
                video: root.video
            }
        }
    }
}
