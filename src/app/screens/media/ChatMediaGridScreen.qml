pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// A conversation's photos and videos, newest first, three or more to a row.
// The next page loads near the end. A tap opens the gallery at the item; a
// right click or a long press offers reply and forward.
Rectangle {
    id: root
    required property ChatMediaGridScreenModel model
    property AppNavigator navigator
    property string menuMessageId

    objectName: "chatMediaGridScreen"
    color: Theme.pageBackground

    // Loads on while the end of the grid is in view, so a page that held
    // few photos (or only files) does not leave the grid short.
    function fillViewport() {
        if (!root.model.loading && !root.model.failed && root.model.hasMore && grid.atYEnd)
            root.model.loadMore();
    }
    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground
        AppIconButton {
            id: back
            objectName: "chatMediaGridBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            tooltip: root.model.backText
            onClicked: root.model.close()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "chatMediaGridTitle"
            anchors { left: back.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
            text: root.model.title
            color: Theme.appBarForeground
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.divider
        }
    }

    GridView {
        id: grid
        readonly property int columns: Math.max(3, Math.floor(width / 140))
        objectName: "chatMediaGrid"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom; margins: 2 }
        clip: true
        cellWidth: width / columns
        cellHeight: cellWidth
        model: root.model.items
        onAtYEndChanged: root.fillViewport()
        delegate: Item {
            id: cell
            required property int index
            required property string messageId
            required property string type
            required property string thumb
            required property real durationMs
            objectName: "mediaCell_" + cell.messageId
            width: grid.cellWidth
            height: grid.cellHeight

            OfflineMediaPlaceholder {
                anchors { fill: parent; margins: 2 }
                visible: picture.status !== RoundedMediaPicture.Ready
                kind: cell.type === "video" ? "video" : "image"
                loading: picture.status === RoundedMediaPicture.Loading
                compact: true
                radius: 6
            }
            RoundedMediaPicture {
                id: picture
                objectName: "mediaCellPicture"
                anchors { fill: parent; margins: 2 }
                topLeftRadius: 6
                topRightRadius: 6
                bottomLeftRadius: 6
                bottomRightRadius: 6
                decodeWidth: Math.ceil(width * Screen.devicePixelRatio)
                source: cell.thumb.length > 0 ? MediaImages.url(cell.thumb, MediaImages.generation) : ""
            }
            Rectangle {
                anchors.centerIn: parent
                visible: cell.type === "video"
                width: 40
                height: 40
                radius: 20
                color: Qt.rgba(0, 0, 0, 0.45)
                AppIcon {
                    anchors.centerIn: parent
                    name: "play_arrow"
                    size: 26
                    color: "white"
                }
            }
            VideoThumbBottomBar {
                anchors { right: parent.right; bottom: parent.bottom; margins: 8 }
                visible: cell.type === "video" && cell.durationMs > 0
                durationMs: cell.durationMs
                messageId: cell.messageId
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: (mouse) => {
                    if (mouse.button === Qt.RightButton)
                        cell.openMenu(mouse.x, mouse.y);
                    else
                        root.model.openGallery(cell.index);
                }
                onPressAndHold: (mouse) => cell.openMenu(mouse.x, mouse.y)
            }
            function openMenu(x, y) {
                root.menuMessageId = cell.messageId;
                const at = cell.mapToItem(root, x, y);
                cellMenu.popup(root, at.x, at.y);
            }
        }
    }

    // The next page on its way.
    AppLoader {
        objectName: "chatMediaGridMoreLoader"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
        size: 28
        visible: root.model.loading && grid.count > 0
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
        visible: root.model.empty
        icon: "photo_library"
        title: root.model.emptyText
    }

    Connections {
        target: root.model
        function onStateChanged() { fillLater.restart(); }
    }
    // After the grid has laid out the rows just added.
    Timer {
        id: fillLater
        interval: 0
        onTriggered: root.fillViewport()
    }

    Menu {
        id: cellMenu
        objectName: "chatMediaGridMenu"
        MenuItem {
            objectName: "chatMediaGridReply"
            text: root.model.replyText
            onTriggered: root.model.reply(root.menuMessageId)
        }
        MenuItem {
            objectName: "chatMediaGridForward"
            text: root.model.forwardText
            onTriggered: root.model.forward(root.menuMessageId)
        }
    }
}
