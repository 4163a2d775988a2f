import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The chat screen's header over the frosted strip: back, the picture, title
// and subtitle of the conversation (a tap opens its info page), the lock of
// an encrypted chat, search and the paw or the shared media. While messages
// are selected the selection header stands in its place.
Item {
    id: root
    required property ChatScreenModel screen
    // No back button inside the home's panel without a way to close it.
    property bool showBack: true
    property real titleSpacing: 0
    // What scrolls under the header, for its frosted strip to blur, and
    // whether any of it lies under the header now.
    property Item backdrop: null
    property bool contentBehind: false
    readonly property ChatHeaderModel header: screen ? screen.header : null
    readonly property ChatMessageActions actions: screen ? screen.actions : null
    readonly property bool selecting: actions !== null && actions.selectionMode
    signal backRequested()
    signal searchRequested()

    objectName: "chatHeader"
    height: 56

    FrostedHeaderStrip {
        visible: !root.selecting
        backdrop: root.backdrop
        contentBehind: root.contentBehind
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.divider
        visible: !root.selecting
    }

    // ---- normal header ----
    Item {
        anchors.fill: parent
        visible: !root.selecting

        AppIconButton {
            id: backButton
            objectName: "chatBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            visible: root.showBack
            width: visible ? implicitWidth : 0
            iconName: "arrow_back"
            iconSize: 20
            tooltip: root.header ? root.header.backText : ""
            onClicked: root.backRequested()
        }
        Item {
            id: identity
            objectName: "chatIdentity"
            anchors {
                left: backButton.right; leftMargin: root.showBack ? 4 : root.titleSpacing
                right: actionRow.left; rightMargin: 8
                top: parent.top; bottom: parent.bottom
            }
            Row {
                id: identityRow
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 10

                Item {
                    width: 36
                    height: 36
                    UserAvatar {
                        objectName: "chatHeaderUserAvatar"
                        visible: root.header !== null && !root.header.isGroup
                        user: root.header ? root.header.partner : null
                        radius: 18
                        showOnline: root.header !== null && root.header.showOnline
                    }
                    GroupAvatar {
                        objectName: "chatHeaderGroupAvatar"
                        visible: root.header !== null && root.header.isGroup
                        name: root.header ? root.header.title : ""
                        avatarUrl: root.header ? root.header.groupAvatarUrl : ""
                        radius: 18
                    }
                }
                Column {
                    width: parent.width - 46
                    anchors.verticalCenter: parent.verticalCenter
                    Row {
                        width: parent.width
                        spacing: 6
                        Text {
                            textFormat: Text.PlainText
                            objectName: "chatTitle"
                            width: Math.min(implicitWidth, parent.width - badge.width - 6
                                            - (peekBadge.visible ? peekBadge.width + 6 : 0))
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.header ? root.header.title : ""
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: Theme.fontFamily
                            font.pixelSize: 17
                            font.weight: Font.DemiBold
                            color: Theme.appBarForeground
                        }
                        Loader {
                            id: badge
                            anchors.verticalCenter: parent.verticalCenter
                            active: App.screenSecurity !== null
                            sourceComponent: ScreenSecurityOffInlineBadge { security: App.screenSecurity }
                        }
                        // Only where the persona is a member.
                        NivoraLocationPeekBadge {
                            id: peekBadge
                            anchors.verticalCenter: parent.verticalCenter
                            maximumWidth: parent.width / 2
                            visible: shown && root.header !== null && root.header.hasBotMember
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "chatSubtitle"
                        width: parent.width
                        visible: text.length > 0
                        text: root.header ? root.header.subtitle : ""
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        color: root.header && root.header.typing ? Theme.primary : Theme.onSurfaceVariant
                    }
                }
            }
            TapHandler {
                onTapped: if (root.header) root.header.openInfo()
            }
        }
        Row {
            id: actionRow
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 2

            Item {
                objectName: "chatLock"
                visible: root.header !== null && root.header.encrypted
                width: visible ? 32 : 0
                height: 40
                AppIcon {
                    anchors.centerIn: parent
                    name: "lock"
                    size: 18
                    color: Theme.appBarForeground
                }
                HoverHandler { id: lockHover }
                ToolTip.visible: lockHover.hovered
                ToolTip.text: root.header ? root.header.encryptedText : ""
                ToolTip.delay: 600
            }
            AppIconButton {
                objectName: "chatSearch"
                iconName: "search"
                tooltip: root.header ? root.header.searchText : ""
                onClicked: root.searchRequested()
            }
            AppIconButton {
                objectName: "chatKittenPaw"
                visible: root.header !== null && root.header.showKittenPaw
                iconName: "pets"
                tooltip: root.header ? root.header.pawText : ""
                onClicked: root.header.kittenPaw()
            }
            AppIconButton {
                objectName: "chatSharedMedia"
                visible: root.header !== null && !root.header.showKittenPaw
                iconName: "grid_view"
                tooltip: root.header ? root.header.mediaText : ""
                onClicked: root.header.openMediaGrid()
            }
        }
    }

    // ---- selection header: plain, without the frosted strip ----
    Rectangle {
        objectName: "chatSelectionHeader"
        anchors.fill: parent
        visible: root.selecting
        color: Theme.appBarBackground

        AppIconButton {
            id: cancelButton
            objectName: "selectionCancel"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "close"
            tooltip: root.actions ? root.actions.cancelText : ""
            onClicked: root.actions.exitSelection()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "selectionTitle"
            anchors { left: cancelButton.right; leftMargin: 12; right: selectionButtons.left; verticalCenter: parent.verticalCenter }
            text: root.actions ? root.actions.selectionTitle : ""
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
        Row {
            id: selectionButtons
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            AppIconButton {
                objectName: "selectionForward"
                iconName: "forward"
                tooltip: root.actions ? root.actions.forwardText : ""
                onClicked: root.actions.forwardSelected()
            }
            AppIconButton {
                objectName: "selectionDelete"
                iconName: "delete_outline"
                tooltip: root.actions ? root.actions.deleteText : ""
                onClicked: root.actions.deleteSelected()
            }
        }
    }
}
