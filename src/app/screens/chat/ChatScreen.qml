import QtQuick
import Quillo

// One conversation: a header, the messages with the newest at the bottom
// and what lies over them, and the composer. Shown as a page (the navigator
// gives `model`) or embedded in the home's panel (`embedded`, with
// `conversationId`; it then makes its own model and asks its container to
// close it through `closeRequested`).
Rectangle {
    id: root
    property string conversationId
    property bool embedded: false
    property ChatScreenModel model: null
    property AppNavigator navigator: App.navigator
    readonly property bool ready: model !== null && model.ready
    readonly property var hostWindow: Window.window
    readonly property real headerHeight: 56
    signal closeRequested()

    objectName: "chatScreen"
    color: "white"
    focus: true

    function leaveChat() {
        if (root.embedded)
            root.closeRequested();
        else if (root.navigator)
            root.navigator.popAppRoute();
    }
    function back() {
        if (root.model && root.model.handleBack())
            return;
        root.leaveChat();
    }

    function syncLayoutWidths() {
        if (root.model && root.hostWindow && area.width > 0)
            root.model.setLayoutWidths(area.width, root.hostWindow.width, Screen.devicePixelRatio);
    }

    Component.onCompleted: {
        if (!root.model)
            root.model = App.createPageModel("ChatScreen", root, { conversationId: root.conversationId }) as ChatScreenModel;
        if (root.model && root.hostWindow)
            root.model.followFrames(root.hostWindow);
        root.syncLayoutWidths();
    }
    onHostWindowChanged: {
        if (root.model && root.hostWindow)
            root.model.followFrames(root.hostWindow);
        root.syncLayoutWidths();
    }
    onConversationIdChanged: if (root.model && root.conversationId.length > 0) root.model.conversationId = root.conversationId
    Keys.onBackPressed: root.back()
    Keys.onEscapePressed: (event) => { event.accepted = root.embedded; if (root.embedded) root.back(); }

    Connections {
        target: root.model
        function onConversationGone() { root.leaveChat(); }
        function onPlayConfetti() { confetti.play(); }
        function onPlayHearts() { hearts.play(); }
    }

    DropArea {
        objectName: "chatDropArea"
        anchors.fill: parent
        onDropped: (drop) => {
            if (root.model && drop.hasUrls && root.model.dropFiles(drop.urls))
                drop.accept(Qt.CopyAction);
        }
    }

    // The message area runs under the translucent header.
    Item {
        id: area
        objectName: "chatMessageArea"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: composer.top }
        onWidthChanged: root.syncLayoutWidths()

        AppLoader {
            objectName: "chatLoader"
            anchors.centerIn: parent
            size: 36
            spectacular: true
            visible: !root.model || root.model.content === ChatScreenModel.Loader
        }
        EmptyState {
            objectName: "chatEmptyState"
            anchors.centerIn: parent
            width: parent.width
            visible: root.ready && root.model.content === ChatScreenModel.Empty
            icon: "chat"
            badgeIcon: "waving_hand"
            title: root.model ? root.model.emptyTitle : ""
            subtitle: root.model ? root.model.emptySubtitle : ""
        }
        Loader {
            id: listLoader
            objectName: "chatListLoader"
            anchors.fill: parent
            active: root.ready && root.model.content === ChatScreenModel.List
            onActiveChanged: if (active) setSource(Qt.resolvedUrl("ChatMessageList.qml"),
                                                   { screen: root.model, topInset: root.headerHeight + 8 })
        }
        ChatFloatingDateChip {
            objectName: "chatFloatingDate"
            anchors { left: parent.left; right: parent.right }
            y: root.headerHeight + 4
            label: root.model ? root.model.floatingDateLabel : ""
            visibleWanted: root.model !== null && root.model.floatingDateVisible
        }
        Rectangle {
            objectName: "jumpToUnread"
            anchors.horizontalCenter: parent.horizontalCenter
            y: root.headerHeight + 44
            visible: root.model !== null && root.model.showJumpToUnread
            width: jumpText.implicitWidth + 28
            height: 32
            radius: 16
            color: Theme.primary

            Text {
                id: jumpText
                anchors.centerIn: parent
                text: root.model ? root.model.jumpToUnreadText : ""
                color: Theme.onPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            TapHandler {
                onTapped: {
                    const row = root.model.dividerRow();
                    if (listLoader.item && row >= 0)
                        listLoader.item.positionViewAtIndex(row, ListView.Center);
                }
            }
        }
        MobileGlassFab {
            objectName: "scrollToLatest"
            anchors { right: parent.right; rightMargin: 12; bottom: parent.bottom; bottomMargin: 12 }
            visible: root.model !== null && root.model.showScrollToLatest
            diameter: 48
            elevation: 3
            iconName: "arrow_downward"
            tooltip: root.model ? root.model.scrollToLatestText : ""
            onClicked: root.model.scrollToBottom(true)
        }
        ParticleBurstItem {
            id: confetti
            objectName: "confettiLayer"
            anchors.fill: parent
            shape: ParticleBurstItem.Star
            colors: ["#FFFFD700", "#FFFFF44F", "#FFFF8C00", "#FFFF4500"]
            emissionFrequency: 0.6
            particlesPerEmission: 30
            gravity: 0.03
            minSize: 4
            maxSize: 12
        }
        ParticleBurstItem {
            id: hearts
            objectName: "heartsLayer"
            anchors.fill: parent
            shape: ParticleBurstItem.Heart
            colors: ["#FFE53935", "#FFEF5350", "#FFEC407A", "#FFF48FB1"]
            emissionFrequency: 0.55
            particlesPerEmission: 24
            gravity: 0.025
            minSize: 6
            maxSize: 14
        }
    }

    Rectangle {
        id: header
        objectName: "chatHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: root.headerHeight
        color: "#EBFFFFFF"

        AppIconButton {
            id: backButton
            objectName: "chatBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            tooltip: root.model ? root.model.backText : ""
            onClicked: root.back()
        }
        Text {
            objectName: "chatTitle"
            anchors { left: backButton.right; leftMargin: 8; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            text: root.model ? root.model.title : ""
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.divider
        }
    }

    Loader {
        id: composer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        active: root.ready
        height: active ? implicitHeight : 0
        onActiveChanged: if (active) setSource(Qt.resolvedUrl("ChatPlaceholderComposer.qml"), { screen: root.model })
    }
}
