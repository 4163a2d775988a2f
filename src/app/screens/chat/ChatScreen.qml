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
    // Embedded with a container that can close it (the home's panel).
    property bool closable: true
    property ChatScreenModel model: null
    property AppNavigator navigator: App.navigator
    readonly property bool ready: model !== null && model.ready
    readonly property ChatServerNoticesModel notices: model ? model.notices : null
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
        function onPlayConfetti() { confetti.active = true; (confetti.item as ParticleBurstItem).play(); }
        function onPlayHearts() { hearts.active = true; (hearts.item as ParticleBurstItem).play(); }
        function onReplyPreviewChanged() { replyPreview.active = true; }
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
        // While the voice sheet is being pulled it floats over the list: the
        // list keeps its height, so its overshoot is the pull alone.
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: voiceSheet.pulling ? composer.top : voiceSheet.top }
        onWidthChanged: root.syncLayoutWidths()

        // The chat's wallpaper, behind everything in the message area; the
        // plain preset paints nothing.
        Rectangle {
            id: wallpaperLayer
            readonly property ChatWallpaperModel wallpaper: root.model ? root.model.wallpaper : null
            objectName: "chatWallpaper"
            anchors.fill: parent
            visible: wallpaper !== null && wallpaper.gradient
            gradient: Gradient {
                GradientStop { position: 0; color: wallpaperLayer.wallpaper ? wallpaperLayer.wallpaper.top : "transparent" }
                GradientStop { position: 1; color: wallpaperLayer.wallpaper ? wallpaperLayer.wallpaper.bottom : "transparent" }
            }
        }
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
            function load() {
                if (active)
                    setSource(Qt.resolvedUrl("ChatMessageList.qml"),
                              { screen: root.model, topInset: root.headerHeight + 8 });
            }
            // A page gets its model before it is made, so it may be active
            // from the start, when no change is announced.
            onActiveChanged: load()
            Component.onCompleted: load()
        }
        ChatFloatingDateChip {
            objectName: "chatFloatingDate"
            anchors { left: parent.left; right: parent.right }
            y: root.headerHeight + 4
            label: root.model ? root.model.floatingDateLabel : ""
            visibleWanted: root.model !== null && root.model.floatingDateVisible
        }
        // What stands over the list only now and then is made when it is
        // first needed, so opening a chat does not pay for it. The loaded
        // components resolve `root` through the screen's context, which the
        // linter cannot follow into them.
        // qmllint disable unqualified
        Loader {
            anchors.horizontalCenter: parent.horizontalCenter
            y: root.headerHeight + 10
            active: root.model !== null && root.model.showJumpToUnread
            sourceComponent: ChatJumpToUnreadChip {
                objectName: "jumpToUnread"
                text: root.model ? root.model.jumpToUnreadText : ""
                onTapped: root.model.scrollToMessage(root.model.dividerMessageId)
            }
        }
        // The persona's work on a reply, over the top of the list; only in a
        // conversation with a bot. It takes no input.
        Loader {
            objectName: "nivoraActivityBannerHolder"
            anchors { left: parent.left; right: parent.right; leftMargin: 12; rightMargin: 12 }
            y: root.headerHeight + 6
            z: 2
            active: root.notices !== null && root.notices.bannerShown
            sourceComponent: NivoraServerActivityBanner {
                active: root.notices.activityActive
                title: root.notices.activityTitle
                detail: root.notices.activityDetail
            }
        }
        // The server's deploy warning along the bottom of the message area.
        Loader {
            objectName: "deployWarningHolder"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            z: 2
            active: root.notices !== null && root.notices.deployActive
            sourceComponent: ServerDeployWarningBubble {
                notices: root.notices
                backdrop: listLoader
            }
        }
        Loader {
            anchors { right: parent.right; rightMargin: 12; bottom: parent.bottom }
            // Above the deploy warning while it shows.
            anchors.bottomMargin: root.notices !== null && root.notices.deployActive ? 64 : 12
            active: root.model !== null && root.model.showScrollToLatest
            sourceComponent: MobileGlassFab {
                objectName: "scrollToLatest"
                diameter: 48
                elevation: 3
                iconName: "arrow_downward"
                tooltip: root.model ? root.model.scrollToLatestText : ""
                onClicked: root.model.scrollToBottom(true)
            }
        }
        // qmllint enable unqualified
        // The particle layers, made by their first burst and kept.
        Loader {
            id: confetti
            anchors.fill: parent
            active: false
            sourceComponent: ParticleBurstItem {
                objectName: "confettiLayer"
                shape: ParticleBurstItem.Star
                colors: ["#FFFFD700", "#FFFFF44F", "#FFFF8C00", "#FFFF4500"]
                emissionFrequency: 0.6
                particlesPerEmission: 30
                gravity: 0.03
                minSize: 4
                maxSize: 12
            }
        }
        Loader {
            id: hearts
            anchors.fill: parent
            active: false
            sourceComponent: ParticleBurstItem {
                objectName: "heartsLayer"
                shape: ParticleBurstItem.Heart
                colors: ["#FFE53935", "#FFEF5350", "#FFEC407A", "#FFF48FB1"]
                emissionFrequency: 0.55
                particlesPerEmission: 24
                gravity: 0.025
                minSize: 6
                maxSize: 14
            }
        }
        KittenDangerPanel {
            id: dangerPanel
            readonly property ChatKittenPanelModel panel: root.model && root.model.header ? root.model.header.kittenPanel : null
            anchors { left: parent.left; right: parent.right }
            y: root.headerHeight
            shown: panel !== null && panel.panelVisible
            rows: panel ? panel.rows : []
            onTapped: panel.openTracking()
        }
        // The running live shares, 4 px under the danger panel's rows (none
        // while it is hidden), else under the header.
        LiveLocationPinnedBanner {
            id: liveBanner
            anchors { left: parent.left; right: parent.right }
            y: root.headerHeight + (dangerPanel.panel ? dangerPanel.panel.panelHeight : 0) + 4
            height: implicitHeight
            model: root.model ? root.model.liveBanner : null
        }
        // Under the danger panel and the live shares, else under the header.
        KittenInChatAlertBanner {
            readonly property ChatKittenPanelModel panel: dangerPanel.panel
            anchors { left: parent.left; right: parent.right }
            y: liveBanner.visible ? liveBanner.y + liveBanner.height + 6 : root.headerHeight + (dangerPanel.shown ? dangerPanel.height : 0)
            alert: panel ? panel.alert : ({})
            onDismissed: panel.dismissAlert()
            Behavior on y {
                NumberAnimation { duration: 280; easing.type: Easing.OutCubic }
            }
        }
        // The conversation's uploads: a ring badge over everything in the
        // message area that unfolds into the queue panel.
        // qmllint disable unqualified
        Loader {
            objectName: "chatUploadBadgeHolder"
            anchors.fill: parent
            z: 5
            active: root.model !== null
            sourceComponent: ChatBackgroundUploadBadge {
                objectName: "chatUploadBadge"
                uploads: root.model.uploads
                conversationId: root.model.conversationId
                windowWidth: root.hostWindow ? root.hostWindow.width : width
                windowHeight: root.hostWindow ? root.hostWindow.height : height
            }
        }
        // qmllint enable unqualified
    }

    ChatHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: root.headerHeight
        screen: root.model
        showBack: !root.embedded || root.closable
        titleSpacing: root.embedded ? 16 : 0
        // Only the list: the rest of the message area (the buttons and
        // chips over the list, the particle layers) stays out of the copy.
        backdrop: listLoader
        // Rows pass under the header once the oldest shown row's top has
        // scrolled above its lower edge (the list grows upwards).
        contentBehind: {
            const list = listLoader.item as ListView;
            return list !== null && list.originY < list.contentY + root.headerHeight;
        }
        onBackRequested: root.back()
        onSearchRequested: root.model.openSearch()
    }

    // The popups are made by their first use and kept. A Loader makes
    // items only, hence the holder around each.
    // qmllint disable unqualified
    Loader {
        id: replyPreview
        active: false
        sourceComponent: Item {
            ChatReplyPreview {
                objectName: "replyPreview"
                parent: root
                screen: root.model
                // Made by the preview's arrival: its change is already past.
                Component.onCompleted: if (hasPreview) open()
            }
        }
    }

    Loader {
        id: confirmLoader
        readonly property ChatMessageActions messageActions: root.model ? root.model.actions : null
        // Handed over by the holder as it is made: a cast of the loaded item
        // to the inline component's type gives null in this Qt.
        property AppChoiceDialog dialog: null
        active: false
        sourceComponent: ConfirmHolder {}
    }
    component ConfirmHolder: Item {
        Component.onCompleted: confirmLoader.dialog = confirmDialog
        Component.onDestruction: if (confirmLoader.dialog === confirmDialog) confirmLoader.dialog = null
        AppChoiceDialog {
            id: confirmDialog
            readonly property ChatMessageActions messageActions: confirmLoader.messageActions
            objectName: "chatConfirmDialog"
            parent: root
            title: messageActions ? messageActions.confirmTitle : ""
            body: messageActions ? messageActions.confirmBody : ""
            actions: [{ text: messageActions ? messageActions.cancelText : "", value: "cancel" },
                      { text: messageActions ? messageActions.deleteText : "", value: "delete" }]
            onChosen: (value) => { if (confirmDialog.messageActions) confirmDialog.messageActions.answerConfirm(value === "delete"); }
            // Closed any other way: not confirmed (a chosen answer came first).
            onClosed: if (confirmDialog.messageActions) confirmDialog.messageActions.answerConfirm(false)
        }
    }
    // The composer's Location action: the place now or a live share. Made
    // by its first use; every later ask opens it again.
    Loader {
        id: locationChoice
        readonly property ChatLocationShareModel share: root.model ? root.model.locationShare : null
        property int asked: 0
        active: asked > 0
        sourceComponent: Item {
            AppChoiceDialog {
                id: locationDialog
                objectName: "locationShareDialog"
                parent: root
                title: locationChoice.share ? locationChoice.share.title : ""
                body: locationChoice.share ? locationChoice.share.body : ""
                actions: locationChoice.share ? locationChoice.share.actions : []
                onChosen: (value) => { if (locationChoice.share) locationChoice.share.choose(value); }
                Component.onCompleted: open()
                Connections {
                    target: locationChoice
                    function onAskedChanged() { locationDialog.open(); }
                }
            }
        }
    }
    // qmllint enable unqualified
    Connections {
        target: locationChoice.share
        function onChoiceRequested() { locationChoice.asked += 1; }
    }
    Connections {
        target: confirmLoader.messageActions
        function onConfirmChanged() {
            if (confirmLoader.messageActions.confirmOpen) {
                confirmLoader.active = true;
                confirmLoader.dialog.open();
            } else if (confirmLoader.dialog) {
                confirmLoader.dialog.close();
            }
        }
    }

    // The voice sheet rises between the messages and the composer; a direct
    // chat with a bot has none. The component reads `root` through the
    // screen's context, which the linter cannot follow.
    // qmllint disable unqualified
    Loader {
        id: voiceSheet
        readonly property bool pulling: root.model !== null && root.model.voicePull.phase === VoiceRecordPullController.Dragging
        anchors { left: parent.left; right: parent.right; bottom: composer.top }
        z: 1
        active: root.ready && root.model.voiceAvailable
        // Without a height of its own the loader takes its sheet's.
        sourceComponent: VoiceRecordSheet {
            model: root.model.voiceSheet
        }
    }
    // qmllint enable unqualified

    Loader {
        id: composer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        active: root.ready
        height: active ? implicitHeight : 0
        function load() {
            if (active)
                setSource(Qt.resolvedUrl("../../widgets/composer/Composer.qml"), { model: root.model.composer });
        }
        // Active from the start on a page (see the list's loader).
        onActiveChanged: load()
        Component.onCompleted: load()
    }
}
