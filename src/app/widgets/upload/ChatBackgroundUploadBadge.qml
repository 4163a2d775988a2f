import QtQuick
import Quillo

// The chat's floating ring badge: the current upload's progress, its place in
// the batch and a phase word; drag it aside, tap it to unfold the queue panel.
// Fills the chat body's top layer and places itself inside it.
Item {
    id: root
    required property UploadQueueViewModel uploads
    property string conversationId
    property real windowWidth: width
    property real windowHeight: height
    property real keyboardInset: 0

    property real dragX: 0
    property real dragY: 0
    property real t: 0
    readonly property bool animating: expand.running

    UploadBadgeModel {
        id: badge
        source: root.uploads
        conversationId: root.conversationId
        bodyHeight: root.height
        windowHeight: root.windowHeight
        keyboardInset: root.keyboardInset
        // After the current frame, when the last job has left.
        onHasJobsChanged: if (!hasJobs && panelOpen) foldLater.restart()
    }
    UploadJobListModel {
        id: jobs
        source: root.uploads
        filter: UploadJobListModel.Chat
        conversationId: root.conversationId
    }

    function openPanel() {
        if (badge.panelOpen) return
        badge.panelOpen = true
        expand.easing.type = Easing.InOutCubic
        expand.from = root.t
        expand.to = 1
        expand.restart()
    }
    function closePanel() {
        if (root.t === 0 && !badge.panelOpen) return
        expand.easing.type = Easing.OutCubic
        expand.from = root.t
        expand.to = 0
        expand.restart()
    }
    Timer { id: foldLater; interval: 0; onTriggered: root.closePanel() }
    NumberAnimation {
        id: expand
        target: root
        property: "t"
        duration: 520
        onFinished: if (root.t === 0) badge.panelOpen = false
    }

    // The arrow's wobble runs only while the badge is shown.
    property real wobble
    NumberAnimation {
        objectName: "badgeWobble"
        target: root
        property: "wobble"
        from: 0; to: 1; duration: 800
        loops: Animation.Infinite
        running: box.visible
    }

    Rectangle {
        objectName: "badgeScrim"
        anchors.fill: parent
        visible: root.t > 0
        color: "black"
        opacity: 0.28 * root.t
        MouseArea { anchors.fill: parent; onClicked: root.closePanel() }
    }

    Item {
        id: box
        objectName: "badgeBox"
        visible: badge.hasJobs || root.t > 0
        readonly property real collapsedLeft: root.width - 12 - 82 + root.dragX
        readonly property real collapsedTop: (root.height - 82) / 2 + root.dragY
        x: collapsedLeft + (20 - collapsedLeft) * root.t
        y: collapsedTop + (badge.panelTop - collapsedTop) * root.t
        width: 82 + (root.windowWidth - 40 - 82) * root.t
        height: 82 + (badge.panelHeight - 82) * root.t

        Rectangle {
            id: face
            objectName: "badgeFace"
            anchors.centerIn: parent
            width: 70
            height: 70
            radius: 35 - 15 * root.t
            color: Qt.rgba(0.1, 0.12, 0.2, 0.72)
            opacity: Math.max(0, Math.min(1, 1 - root.t / 0.7))
            visible: opacity > 0
            UploadRing {
                objectName: "badgeRing"
                anchors.centerIn: parent
                width: 60
                height: 60
                progress: badge.progress
                ringStyle: badge.ringStyle
            }
            Rectangle {
                anchors.centerIn: parent
                width: 54; height: 54; radius: 27
                color: Qt.rgba(1, 1, 1, 0.12)
                Column {
                    anchors.centerIn: parent
                    AppIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "arrow_upward"
                        size: 14
                        color: "white"
                        transform: Translate { y: 1.75 * Math.sin(2 * Math.PI * root.wobble) }
                        rotation: 0.09 * Math.sin(1.35 * 2 * Math.PI * root.wobble) * 180 / Math.PI
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "badgeCount"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: badge.countText
                        color: "white"
                        font.pixelSize: 12
                        font.bold: true
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "badgePhase"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: badge.phaseLine
                        color: "white"
                        font.pixelSize: 9
                    }
                }
            }
        }
        ChatUploadQueuePanel {
            objectName: "badgePanel"
            anchors.fill: parent
            uploads: root.uploads
            jobs: jobs
            visible: root.t >= 0.55
            opacity: Math.max(0, Math.min(1, (root.t - 0.55) / 0.45))
            onCancelRequested: (id) => root.uploads.cancel(id)
            onCancelAllRequested: root.uploads.cancelAll(root.conversationId)
        }
        MouseArea {
            objectName: "badgeTouch"
            anchors.fill: parent
            enabled: root.t === 0 && !root.animating
            property point last
            property bool dragged: false
            onPressed: (e) => { last = mapToItem(root, e.x, e.y); dragged = false }
            onPositionChanged: (e) => {
                const p = mapToItem(root, e.x, e.y)
                if (!dragged && Math.abs(p.x - last.x) + Math.abs(p.y - last.y) < 4) return
                dragged = true
                if (badge.panelOpen || root.animating) return
                root.dragX += p.x - last.x
                root.dragY += p.y - last.y
                last = p
            }
            onClicked: if (!dragged) root.openPanel()
        }
    }
}
