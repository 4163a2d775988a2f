import QtQuick
import Quillo

// A ticket to show at a gate or a counter: read-only, its attachments as
// tiles that open full screen; "Open ticket" leads on to the editor.
Rectangle {
    id: root
    required property JournalTicketPreviewScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property var style: root.model.style

    objectName: "journalTicketPreview"
    color: "#FBFAFF"

    Item {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        AppIconButton {
            id: close
            objectName: "ticketPreviewClose"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "close"
            iconSize: 20
            tooltip: root.texts.close
            onClicked: root.model.close()
        }
        Text {
            objectName: "ticketPreviewTitle"
            anchors { left: close.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.texts.title
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 19
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        AppButton {
            objectName: "ticketPreviewOpen"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            kind: "text"
            accent: root.style.deep
            text: root.texts.openTicket
            onClicked: root.model.openTicket()
        }
    }

    Flickable {
        id: scroller
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: body.implicitHeight + 40
        clip: true
        Column {
            id: body
            x: 16
            y: 12
            width: scroller.width - 32
            spacing: 14

            Row {
                width: body.width
                spacing: 14
                Rectangle {
                    width: 44
                    height: 44
                    radius: 12
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: root.style.gradient0 }
                        GradientStop { position: 0.5; color: root.style.gradient1 }
                        GradientStop { position: 1; color: root.style.gradient2 }
                    }
                    AppIcon { anchors.centerIn: parent; name: root.style.icon; size: 24; color: "white" }
                }
                Column {
                    width: body.width - 58
                    spacing: 4
                    Text {
                        objectName: "ticketPreviewName"
                        width: parent.width
                        text: root.model.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: 24
                        font.weight: Font.ExtraBold
                        color: Theme.onSurface
                    }
                    Text {
                        objectName: "ticketPreviewCategory"
                        text: root.model.categoryLabel
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: root.style.deep
                    }
                    Text {
                        objectName: "ticketPreviewDate"
                        visible: root.model.dateText.length > 0
                        text: root.model.dateText
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        color: Theme.muted
                    }
                }
            }
            Item { width: 1; height: 4 }
            JournalTicketHeading { text: root.texts.attachments }
            Rectangle {
                objectName: "ticketPreviewNoAttachments"
                visible: root.model.attachments.length === 0
                width: body.width
                height: noneText.implicitHeight + 40
                radius: 16
                color: Qt.rgba(root.style.tint.r, root.style.tint.g, root.style.tint.b, 0.5)
                border.color: Qt.rgba(root.style.accent.r, root.style.accent.g, root.style.accent.b, 0.18)
                Text {
                    id: noneText
                    anchors.centerIn: parent
                    width: parent.width - 40
                    text: root.texts.noAttachments
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    color: Theme.muted
                }
            }
            Text {
                visible: root.model.attachments.length > 0
                width: body.width
                text: root.texts.hint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.muted
            }
            JournalAttachmentGrid {
                objectName: "ticketPreviewAttachments"
                visible: root.model.attachments.length > 0
                width: body.width
                tiles: root.model.attachments
                accent: root.style.accent
                onOpened: (attachmentId) => root.model.openAttachment(attachmentId)
            }
        }
    }
}
