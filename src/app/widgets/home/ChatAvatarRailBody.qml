pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The rail's list: the loader on the first load, Retry after a failure,
// else the media bank, board and notes, a divider and one avatar per visible
// conversation, built lazily as they scroll into view.
Item {
    id: body
    required property ChatAvatarRailModel model
    // The entry shown in the home's main panel; null for the empty home.
    property var selectedId: null
    signal select(var id)

    objectName: "chatAvatarRailBody"

    AppLoader {
        objectName: "railLoader"
        anchors.centerIn: parent
        visible: body.model.status === ChatAvatarRailModel.Loading
        size: 36
        spectacular: true
    }

    AppIconButton {
        id: retry
        objectName: "railRetry"
        anchors.centerIn: parent
        visible: body.model.status === ChatAvatarRailModel.Failed
        iconName: "refresh"
        tooltip: body.model.retryText
        onClicked: body.model.retry()
        ToolTip.visible: retryHover.hovered
        ToolTip.text: body.model.retryText
        ToolTip.delay: 500
        HoverHandler { id: retryHover }
    }

    ListView {
        id: list
        objectName: "railList"
        anchors.fill: parent
        visible: body.model.status === ChatAvatarRailModel.Ready
        model: body.model
        topMargin: 12
        bottomMargin: 12
        clip: true
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds

        delegate: Item {
            id: entry
            required property var entryId
            required property string kind
            required property string name
            required property string avatarUrl
            required property var user
            required property bool showOnline
            required property string badgeText

            readonly property bool lowered: entry.kind === "board" || entry.kind === "notes"

            objectName: entry.kind === "divider" ? "railDividerEntry" : "railEntry_" + entry.entryId
            width: ListView.view.width
            height: entry.kind === "divider" ? 25 : 65 + (entry.lowered ? 4 : 0)

            Rectangle {
                objectName: "railDivider"
                visible: entry.kind === "divider"
                x: 12
                y: 12
                width: parent.width - 24
                height: 1
                color: Qt.rgba(Theme.outlineVariant.r, Theme.outlineVariant.g, Theme.outlineVariant.b, 0.6)
            }

            RailItem {
                visible: entry.kind !== "divider"
                anchors.horizontalCenter: parent.horizontalCenter
                extraTop: entry.lowered ? 4 : 0
                selected: entry.entryId !== null && entry.entryId !== undefined
                          && body.selectedId === entry.entryId
                badgeText: entry.badgeText
                onTapped: body.select(entry.entryId)

                RailEntryAvatar {
                    anchors.centerIn: parent
                    kind: entry.kind
                    name: entry.name
                    avatarUrl: entry.avatarUrl
                    user: entry.user
                    showOnline: entry.showOnline
                }
            }
        }
    }
}
