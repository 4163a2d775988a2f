pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// Everybody's bug reports and feature requests: open ones first, the
// resolved ones folded under their header.
Rectangle {
    id: root
    required property FeedbackScreenModel model
    property AppNavigator navigator
    readonly property string title: model.title

    objectName: "feedbackScreen"
    color: Theme.pageBackground

    Connections {
        target: root.model
        function onRefreshed() { refresher.finishRefresh() }
    }

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.model.title
        navigator: root.navigator
    }

    AppLoader {
        objectName: "feedbackLoading"
        visible: root.model.status === "loading"
        anchors.centerIn: parent
        size: 36
    }
    Text {
        textFormat: Text.PlainText
        objectName: "feedbackLoadError"
        visible: root.model.status === "error"
        anchors.centerIn: parent
        text: root.model.errorText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        color: Theme.muted
    }
    Column {
        objectName: "feedbackEmpty"
        visible: root.model.status === "empty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 18
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72; height: 72; radius: 22
            color: "#FFF0E6"
            AppIcon { anchors.centerIn: parent; name: "bug_report"; size: 34; color: "#D9783A" }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "feedbackEmptyText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.model.emptyText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: Theme.muted
        }
    }

    QuilloRefreshIndicator {
        id: refresher
        visible: root.model.status === "list"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: bottomBar.top }
        flickable: list
        onRefreshRequested: root.model.refresh()

        Flickable {
            id: list
            objectName: "feedbackList"
            anchors.fill: parent
            contentHeight: sections.implicitHeight + 12 + 24
            clip: true

            Column {
                id: sections
                x: 16; y: 12
                width: list.width - 32
                spacing: 0

                FeedbackSectionLabel {
                    visible: root.model.openCount > 0
                    text: root.model.openLabel
                }
                Column {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: root.model.openTickets
                        delegate: FeedbackTicketTile {
                            width: sections.width
                            summarizingText: root.model.summarizingText
                            onTapped: root.model.openTicket(ticketId)
                        }
                    }
                }
                Item {
                    width: 1
                    height: 22
                    visible: root.model.openCount > 0 && root.model.resolvedCount > 0
                }
                Item {
                    objectName: "feedbackResolvedHeader"
                    visible: root.model.resolvedCount > 0
                    width: parent.width
                    height: 36
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        FeedbackSectionLabel {
                            objectName: "feedbackResolvedLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.model.resolvedLabel
                        }
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: root.model.resolvedExpanded ? "expand_less" : "expand_more"
                            size: 18
                            color: "#8A7FC2"
                        }
                    }
                    TapHandler { onTapped: root.model.toggleResolved() }
                }
                Column {
                    visible: root.model.resolvedExpanded
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: root.model.resolvedTickets
                        delegate: FeedbackTicketTile {
                            width: sections.width
                            summarizingText: root.model.summarizingText
                            onTapped: root.model.openTicket(ticketId)
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 52 + 24
        color: Theme.pageBackground
        AppButton {
            objectName: "feedbackNewTicket"
            anchors { fill: parent; margins: 12 }
            text: root.model.newTicketText
            iconName: "add"
            onClicked: root.model.newTicket()
        }
    }
}
