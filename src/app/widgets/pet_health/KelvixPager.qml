import QtQuick
import Quillo

// Pages side by side, one full page per view, that keep their page when the
// pages are handed again. `goToPage` slides over 280 ms; dragging pages only
// when `draggable`. Its horizontal drags never move the page around it.
ListView {
    id: root
    // The page most in view.
    readonly property int page: root.width > 0
                                ? Math.max(0, Math.min(root.count - 1,
                                                       Math.round(root.contentX / root.width)))
                                : 0
    property bool draggable: true
    // How long `goToPage` slides.
    property int slideDuration: 280

    function goToPage(index) {
        if (index < 0 || index >= root.count) return
        slide.from = root.contentX
        slide.to = index * root.width
        slide.restart()
    }

    objectName: "kelvixPager"
    orientation: ListView.Horizontal
    snapMode: ListView.SnapOneItem
    boundsBehavior: Flickable.StopAtBounds
    interactive: root.draggable
    clip: true
    // The width is below zero for a moment while an enclosing card lays out.
    cacheBuffer: Math.max(0, root.width)

    // A drag or flick takes over from a slide still under way.
    onMovementStarted: slide.stop()

    NumberAnimation {
        id: slide
        target: root
        property: "contentX"
        duration: root.slideDuration
        easing.type: Easing.OutCubic
    }
}
