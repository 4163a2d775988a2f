pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// A conversation's photos and videos, newest first, in day sections of three
// to a row. The next page loads near the end (a failed one again on the next
// scroll there). A tap opens the gallery at the item; a right click or a long
// press opens the menu with the media facts, Reply and Forward.
Rectangle {
    id: root
    required property ChatMediaGridScreenModel model
    property AppNavigator navigator

    readonly property real gap: 2
    readonly property real side: Math.floor((grid.width - 2 * root.gap) / 3)
    // A third of the window in device pixels, kept between 120 and 400.
    readonly property int decodeWidth: Math.max(120, Math.min(400, Math.round(root.width / 3 * Screen.devicePixelRatio)))

    objectName: "chatMediaGridScreen"
    color: Theme.pageBackground

    // Loads on while the end of the list is in view, so a short first page
    // does not leave the screen without its next one.
    function fillViewport() {
        if (!root.model.loading && !root.model.failed && root.model.hasMore && grid.count > 0
                && grid.contentHeight <= grid.height + 200)
            root.model.loadMore();
    }
    ChatMediaGridAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        model: root.model
    }

    ListView {
        id: grid
        objectName: "chatMediaGrid"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom
                  leftMargin: 4; rightMargin: 4 }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.model.lines
        cacheBuffer: 400
        bottomMargin: root.model.hasMore ? 56 : 8
        // Near the end while the user scrolls: the next page, or the failed
        // one again.
        onContentYChanged: {
            if (grid.moving && root.model.hasMore
                    && grid.contentY + grid.height >= grid.contentHeight - 200)
                root.model.loadMore();
        }
        delegate: Item {
            id: line
            required property string heading
            required property var cells
            width: grid.width
            height: line.heading.length > 0 ? 38 : root.side + root.gap

            Text {
                objectName: "gridDayHeading"
                visible: line.heading.length > 0
                anchors { left: parent.left; leftMargin: 6; bottom: parent.bottom; bottomMargin: 8 }
                textFormat: Text.PlainText
                text: line.heading
                color: Theme.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Row {
                visible: line.heading.length === 0
                spacing: root.gap
                Repeater {
                    model: line.cells
                    delegate: ChatMediaGridCell {
                        id: gridCell
                        required property var modelData
                        width: root.side
                        height: root.side
                        cell: gridCell.modelData
                        decodeWidth: root.decodeWidth
                        ownLabel: root.model.ownLabel
                        onTapped: root.model.openGallery(gridCell.modelData.index)
                        onMenuRequested: (scenePoint) => root.model.openMenu(gridCell, gridCell.modelData.messageId, scenePoint)
                    }
                }
            }
        }
    }

    // The next page on its way.
    AppLoader {
        objectName: "chatMediaGridMoreLoader"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
        size: 28
        visible: root.model.hasMore && grid.count > 0 && grid.atYEnd
    }
    AppLoader {
        objectName: "chatMediaGridLoader"
        anchors.centerIn: parent
        size: 36
        spectacular: true
        visible: root.model.loading && grid.count === 0
    }
    EmptyState {
        objectName: "chatMediaGridEmpty"
        anchors.centerIn: parent
        width: parent.width
        visible: root.model.empty && !root.model.failedFirst
        icon: "photo_library"
        title: root.model.emptyText
    }
    Column {
        objectName: "chatMediaGridFailed"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 16
        visible: root.model.failedFirst && !root.model.loading
        Text {
            objectName: "chatMediaGridError"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.model.emptyText
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
        AppButton {
            objectName: "chatMediaGridRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            kind: "tonal"
            iconName: "refresh"
            text: root.model.retryText
            onClicked: root.model.retry()
        }
    }

    Connections {
        target: root.model
        function onStateChanged() { fillLater.restart(); }
    }
    // After the list has laid out the rows just added.
    Timer {
        id: fillLater
        interval: 0
        onTriggered: root.fillViewport()
    }
}
