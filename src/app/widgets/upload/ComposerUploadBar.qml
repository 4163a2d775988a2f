import QtQuick
import QtQuick.Controls
import Quillo

// The slim bar of a screen's one foreground upload: a pulsing rocket, the
// label, "Background", cancel, and the moving track under them.
Item {
    id: root
    property real progress: -1   // below 0: no progress known
    property string label
    property string cancelTooltip
    property string backgroundLabel
    signal cancelRequested()
    signal backgroundRequested()

    property real loopValue
    implicitHeight: 48
    implicitWidth: 360

    NumberAnimation {
        target: root
        property: "loopValue"
        from: 0; to: 1; duration: 2800
        loops: Animation.Infinite
        running: root.visible
    }

    Item {
        id: content
        width: parent.width
        height: parent.height
        opacity: 0
        y: -0.35 * height
        ParallelAnimation {
            running: true
            NumberAnimation { target: content; property: "y"; to: 0; duration: 520; easing.type: Easing.OutCubic }
            SequentialAnimation {
                PauseAnimation { duration: 78 }
                NumberAnimation { target: content; property: "opacity"; to: 1; duration: 442; easing.type: Easing.OutQuad }
            }
        }

        Row {
            id: line
            width: parent.width
            height: 30
            spacing: 8
            Rectangle {
                width: 22; height: 22; radius: 11
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.primary
                scale: 0.88 + 0.12 * Math.sin(2 * Math.PI * root.loopValue)
                rotation: 0.35 * 360 * root.loopValue
                AppIcon { anchors.centerIn: parent; name: "rocket"; size: 14; color: Theme.onPrimary }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "barLabel"
                width: line.width - 22 - backgroundButton.width - closeButton.width - 3 * line.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.bodySize
                color: Theme.onSurface
            }
            AbstractButton {
                id: backgroundButton
                objectName: "barBackground"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: contentItem.implicitWidth + 12
                implicitHeight: 28
                onClicked: root.backgroundRequested()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: root.backgroundLabel
                    color: Theme.primary
                    font.pixelSize: Theme.smallSize
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            AppIconButton {
                id: closeButton
                objectName: "barCancel"
                width: 30; height: 30
                anchors.verticalCenter: parent.verticalCenter
                iconName: "window_close"
                iconSize: 16
                iconColor: Theme.onSurfaceVariant
                tooltip: root.cancelTooltip
                onClicked: root.cancelRequested()
            }
        }
        UploadTrack {
            objectName: "barTrack"
            anchors.top: line.bottom
            anchors.topMargin: 6
            width: parent.width
            height: 7
            progress: root.progress
            loop: root.loopValue
        }
    }
}
