pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// Pull-to-refresh around a vertical list: put the list inside and name it as
// `flickable`. A release beyond the trigger emits refreshRequested; call
// finishRefresh() when the refresh is done. The list scrolls as usual.
Item {
    id: root
    default property alias content: holder.data
    property Flickable flickable
    // For dark or photographic backgrounds (changes only the brand mark).
    property bool darkBackground: false
    property real topInset: 0
    readonly property RefreshIndicatorController controller: controller
    signal refreshRequested()

    function finishRefresh() { controller.finishRefresh() }

    RefreshIndicatorController {
        id: controller
        onRefreshRequested: root.refreshRequested()
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    // The list bounces past its top even when its content is short.
    Binding {
        target: root.flickable
        property: "boundsBehavior"
        value: Flickable.DragAndOvershootBounds
        when: root.flickable !== null
    }

    Connections {
        target: root.flickable
        property real lastOffset: 0
        function offset() { return root.flickable.contentY - root.flickable.originY }
        function onContentYChanged() {
            const now = offset()
            controller.scrollUpdate(now, 0, now - lastOffset, true)
            lastOffset = now
        }
        function onDraggingChanged() {
            if (!root.flickable.dragging) controller.scrollEnd(offset(), 0, true)
        }
    }

    AuroraDropItem {
        objectName: "refreshDrop"
        visible: controller.overlayVisible
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 96 + root.topInset + 2 + controller.dropLength
        layer.enabled: true
        pull: controller.dropLength
        topInset: root.topInset
        progress: controller.progress
        armed: controller.armed
        refreshing: controller.refreshing
        phase: controller.phase
        darkBackground: root.darkBackground
    }

    RefreshBrandCore {
        objectName: "refreshBrand"
        shown: controller.brandVisible
        size: controller.brandSize
        darkBackground: root.darkBackground
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.topInset + 2 + controller.dropLength - size / 2
    }
}
