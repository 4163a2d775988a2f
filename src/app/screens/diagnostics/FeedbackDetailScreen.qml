pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// One ticket in full; the founder's actions at its foot.
Rectangle {
    id: root
    required property FeedbackDetailScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string title: root.texts.title
    // The next release's label as it was when resolve was tapped.
    property string resolveVersion: ""

    objectName: "feedbackDetailScreen"
    color: Theme.pageBackground

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.texts.title
        navigator: root.navigator
        clearVisible: root.model.loaded
        clearIcon: "content_copy"
        clearTooltip: root.texts.copy
        onClearRequested: root.model.copyText()
    }

    AppLoader {
        objectName: "feedbackDetailLoading"
        visible: root.model.loading && !root.model.loaded
        anchors.centerIn: parent
        size: 36
    }
    Text {
        textFormat: Text.PlainText
        objectName: "feedbackDetailError"
        visible: !root.model.loading && !root.model.loaded
        anchors.centerIn: parent
        text: root.texts.loadFailed
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        color: Theme.muted
    }

    Flickable {
        id: page
        visible: root.model.loaded
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        contentHeight: ticket.implicitHeight + 16 + 32
        clip: true

        Column {
            id: ticket
            x: 16; y: 16
            width: page.width - 32
            spacing: 12

            Flow {
                width: parent.width
                spacing: 8
                FeedbackKindChip { bug: root.model.isBug; text: root.model.kindText }
                FeedbackStatusChip { open: root.model.isOpen; text: root.model.statusText }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "feedbackDetailHeading"
                width: parent.width
                wrapMode: Text.Wrap
                text: root.model.heading
                font.family: Theme.fontFamily
                font.pixelSize: 22
                font.bold: true
                color: Theme.onSurface
            }
            Text {
                textFormat: Text.PlainText
                objectName: "feedbackDetailByline"
                width: parent.width
                wrapMode: Text.Wrap
                text: root.model.byline
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.muted
            }
            Text {
                textFormat: Text.PlainText
                objectName: "feedbackDetailResolved"
                visible: root.model.resolvedLine !== ""
                width: parent.width
                wrapMode: Text.Wrap
                text: root.model.resolvedLine
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: "#1F6B58"
            }
            TextEdit {
                objectName: "feedbackDetailBody"
                width: parent.width
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                text: root.model.body
                font.family: Theme.fontFamily
                font.pixelSize: 15
                color: Theme.onSurface
            }
            Rectangle {
                objectName: "feedbackDetailMedia"
                visible: root.model.hasMedia
                width: parent.width
                height: visible ? 220 : 0
                radius: 14
                clip: true
                color: Theme.surfaceContainer
                Image {
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    source: root.model.mediaReference !== ""
                            ? MediaImages.url(root.model.mediaReference, MediaImages.generation) : ""
                    sourceSize.width: 900
                }
                Rectangle {
                    visible: root.model.mediaIsVideo
                    anchors.centerIn: parent
                    width: 56; height: 56; radius: 28
                    color: Qt.rgba(0, 0, 0, 0.45)
                    AppIcon { anchors.centerIn: parent; name: "play_arrow"; size: 32; color: "white" }
                }
                TapHandler { onTapped: root.model.openAttachment() }
            }
            Item { width: 1; height: 4; visible: root.model.isFounder }
            AppButton {
                objectName: "feedbackResolve"
                visible: root.model.isFounder && root.model.isOpen
                width: parent.width
                iconName: "check_circle_outline"
                text: root.model.resolveButtonText(root.model.takeResolveVersion())
                busy: root.model.busy
                enabled: !root.model.busy
                onClicked: {
                    root.resolveVersion = root.model.takeResolveVersion();
                    resolveDialog.open();
                }
            }
            AppButton {
                objectName: "feedbackReopen"
                visible: root.model.isFounder && !root.model.isOpen
                width: parent.width
                kind: "outlined"
                iconName: "restart_alt"
                text: root.texts.reopen
                enabled: !root.model.busy
                onClicked: root.model.reopen()
            }
            AppButton {
                objectName: "feedbackDelete"
                visible: root.model.isFounder
                width: parent.width
                kind: "text"
                accent: Theme.error
                iconName: "delete_outline"
                text: root.texts["delete"]
                enabled: !root.model.busy
                onClicked: deleteDialog.open()
            }
        }
    }

    DiagnosticsConfirmDialog {
        id: resolveDialog
        objectName: "feedbackResolveDialog"
        confirmName: "feedbackResolveConfirm"
        title: root.texts.resolveTitle
        body: root.model.resolveDialogBody(root.resolveVersion)
        confirmText: root.model.resolveButtonText(root.resolveVersion)
        cancelText: root.texts.cancel
        onConfirmed: root.model.resolve(root.resolveVersion)
    }
    DiagnosticsConfirmDialog {
        id: deleteDialog
        objectName: "feedbackDeleteDialog"
        confirmName: "feedbackDeleteConfirm"
        destructive: true
        title: root.texts.deleteTitle
        body: root.texts.deleteBody
        confirmText: root.texts["delete"]
        cancelText: root.texts.cancel
        onConfirmed: root.model.deleteTicket()
    }
}
