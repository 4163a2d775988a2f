import QtQuick
import Quillo

// The running download: its share, the byte figures with the time left, and
// a bar; it slides down into place and fades in when it first shows.
AppUpdateInfoCard {
    id: root
    // {percent, received, total, eta, fraction}
    property var progress: ({})

    iconName: "download"
    value: root.progress.percent || ""
    line: AppUpdateByteFigures {
        width: parent ? parent.width : 0
        received: root.progress.received || ""
        total: root.progress.total || ""
        eta: root.progress.eta || ""
    }
    footer: AppUpdateProgressBar {
        width: parent ? parent.width : 0
        fraction: root.progress.fraction || 0
    }

    transform: Translate { id: slide; y: 0 }
    onVisibleChanged: if (visible) entrance.restart()
    ParallelAnimation {
        id: entrance
        NumberAnimation {
            target: slide; property: "y"
            from: -0.06 * root.height; to: 0
            duration: 320; easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: root; property: "opacity"
            from: 0; to: 1
            duration: 320; easing.type: Easing.OutQuad
        }
    }
}
