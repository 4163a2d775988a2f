pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// Pictures and videos full screen on black, paged sideways by a swipe, the
// arrow buttons or the arrow keys. A bar names the position, time and sender
// and holds the actions; a long vertical drag either way, a click beside the
// picture or Escape (the page stack's) closes. While a picture is zoomed
// nothing pages or dismisses and the bar and arrows step aside.
Item {
    id: root
    required property MediaGalleryScreenModel model
    property AppNavigator navigator
    readonly property string title: ""

    // Drag to dismiss: nothing moves for the first 80 px, then the pages
    // follow the pointer and the background fades.
    property real dragOffset: 0
    property real dragDistance: 0
    property bool dismissing: false
    readonly property real fade: Math.max(0.35, Math.min(1, 1 - Math.abs(root.dragOffset) / Math.max(1, root.height) * 0.65))
    readonly property GalleryPage currentPage: pager.currentItem as GalleryPage
    readonly property bool zoomed: root.currentPage !== null && root.currentPage.zoomed
    readonly property int current: root.model.index

    objectName: "mediaGalleryScreen"
    // The page stack places a page that draws its own frame without sizing it.
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true

    function close() {
        if (root.navigator) root.navigator.popAppRoute();
        else root.model.close();
    }
    function goPrev() {
        if (!root.zoomed && pager.currentIndex > 0) pager.currentIndex -= 1;
    }
    function goNext() {
        if (!root.zoomed && pager.currentIndex < pager.count - 1) pager.currentIndex += 1;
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

        ListView {
            id: pager
            objectName: "galleryPager"
            anchors.fill: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: 220
            highlightMoveVelocity: -1
            boundsBehavior: Flickable.StopAtBounds
            // Only the page in view is alive.
            cacheBuffer: 0
            interactive: !root.zoomed && !root.model.scrubbing
            currentIndex: root.model.initialIndex
            model: root.model.pages
            delegate: GalleryPage {
                id: galleryPage
                video: galleryPage.isVideo ? root.model.videoPage(galleryPage.index) : null
                Component.onDestruction: if (galleryPage.isVideo) root.model.releaseVideoPage(galleryPage.index)
                width: pager.width
                height: pager.height
                dismissing: root.dismissing
                onNeedsAspect: row => root.model.ensureAspect(row)
                onFailed: row => root.model.pictureFailed(row)
                onDismissDrag: dy => root.dismissDrag(dy)
                onDismissEnd: root.dismissEnd()
                onBackgroundTap: root.close()
            }
            Component.onCompleted: pager.positionViewAtIndex(root.model.initialIndex, ListView.Beginning)
            // The page in view stays in view when the window changes size.
            onWidthChanged: pager.positionViewAtIndex(pager.currentIndex, ListView.Beginning)
            onCurrentIndexChanged: {
                root.model.index = pager.currentIndex;
                root.dismissing = false;
                root.dragDistance = 0;
                root.dragOffset = 0;
            }
        }
    }

    Shortcut {
        sequence: "Left"
        onActivated: root.goPrev()
    }
    Shortcut {
        sequence: "Right"
        onActivated: root.goNext()
    }

    GalleryNavButton {
        objectName: "galleryPrevious"
        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
        visible: opacity > 0
        opacity: root.model.count > 1 && !root.zoomed && !root.model.videoControlsHidden && root.current > 0 ? 1 : 0
        behind: pages
        iconName: "chevron_left"
        tooltip: root.model.texts.previous
        onClicked: root.goPrev()
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
    GalleryNavButton {
        objectName: "galleryNext"
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        visible: opacity > 0
        opacity: root.model.count > 1 && !root.zoomed && !root.model.videoControlsHidden && root.current < root.model.count - 1 ? 1 : 0
        behind: pages
        iconName: "chevron_right"
        tooltip: root.model.texts.next
        onClicked: root.goNext()
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }

    Item {
        id: topBar
        objectName: "galleryBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        opacity: root.zoomed || root.model.videoControlsHidden ? 0 : root.fade
        enabled: !root.zoomed && !root.model.videoControlsHidden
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
            objectName: "galleryBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 22
            iconColor: "white"
            tooltip: root.model.texts.back
            onClicked: root.close()
        }
        Text {
            objectName: "galleryLabel"
            anchors { left: back.right; right: actions.left; leftMargin: 12; rightMargin: 12; verticalCenter: parent.verticalCenter }
            horizontalAlignment: Text.AlignHCenter
            text: root.model.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.Medium
        }
        Row {
            id: actions
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 4
            AppIconButton {
                objectName: "galleryReply"
                visible: root.model.canReply
                iconName: "reply"
                iconColor: "white"
                tooltip: root.model.texts.reply
                onClicked: root.model.reply()
            }
            AppIconButton {
                objectName: "galleryForward"
                visible: root.model.canForward
                iconName: "forward"
                iconColor: "white"
                tooltip: root.model.texts.forward
                onClicked: root.model.forward()
            }
            AppIconButton {
                objectName: "galleryEdit"
                visible: root.model.canEdit
                enabled: !root.model.preparingEdit
                iconName: "edit_outline"
                iconColor: "white"
                tooltip: root.model.texts.edit
                onClicked: root.model.editImage()
            }
            AppIconButton {
                objectName: "galleryCopy"
                visible: root.model.canCopyAndSave
                iconName: "content_copy"
                iconColor: "white"
                tooltip: root.model.texts.copy
                onClicked: root.model.copyToClipboard()
            }
            AppIconButton {
                objectName: "gallerySave"
                visible: root.model.canCopyAndSave
                iconName: "download"
                iconColor: "white"
                tooltip: root.model.texts.save
                onClicked: root.model.save()
            }
        }
    }

    // The picture is copied for the editor: nothing else may be touched.
    Rectangle {
        objectName: "galleryEditWait"
        anchors.fill: parent
        visible: root.model.preparingEdit
        color: Qt.rgba(0, 0, 0, 0.45)
        z: 100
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
