import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quillo

// A quoted message in full over a dark barrier, without moving the list:
// its sender, picture, text (or an icon and a word for its kind) and the
// button that jumps to it.
Popup {
    id: root
    required property ChatScreenModel screen
    readonly property var preview: screen ? screen.replyPreview : ({})
    readonly property bool hasPreview: preview.messageId !== undefined
    readonly property bool hasThumb: hasPreview && preview.thumbUrl.length > 0
    readonly property bool hasText: hasPreview && preview.text.length > 0

    modal: true
    focus: true
    padding: 16
    width: Math.min(380, (parent ? parent.width : 380) - 64)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) * 0.6)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? Math.max(24, (parent.height - height) / 2) : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle { color: "#73000000" }
    background: Rectangle {
        radius: 16
        color: "white"
        border.width: 1
        border.color: "#1A000000"
    }
    onClosed: if (root.screen) root.screen.closeReplyPreview()

    Connections {
        target: root.screen
        function onReplyPreviewChanged() {
            if (root.hasPreview)
                root.open();
            else
                root.close();
        }
    }

    // The one child sizes the popup.
    Column {
        width: root.availableWidth
        spacing: 4
        Row {
            width: parent.width
            Text {
                textFormat: Text.PlainText
                objectName: "replyPreviewSender"
                width: parent.width - goButton.width
                anchors.verticalCenter: parent.verticalCenter
                text: root.hasPreview ? root.preview.sender : ""
                color: Theme.primary
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.Bold
            }
            AppIconButton {
                id: goButton
                objectName: "replyPreviewGo"
                width: 32
                height: 32
                iconName: "subdirectory_arrow_right"
                iconSize: 20
                tooltip: root.screen ? root.screen.goToMessageText : ""
                onClicked: root.screen.goToPreviewedMessage()
            }
        }
        Column {
            width: parent.width - 8
            spacing: 12
            ReplyMediaThumb {
                objectName: "replyPreviewThumb"
                visible: root.hasThumb
                thumbUrl: root.hasThumb ? root.preview.thumbUrl : ""
                type: root.hasPreview ? root.preview.type : ""
                size: 220
                radius: 12
            }
            Flickable {
                width: parent.width
                visible: root.hasText
                height: Math.min(previewText.implicitHeight, 320)
                contentHeight: previewText.implicitHeight
                clip: true
                TextEdit {
                    textFormat: TextEdit.PlainText
                    id: previewText
                    objectName: "replyPreviewText"
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    text: root.hasText ? root.preview.text : ""
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                }
            }
            Row {
                visible: root.hasPreview && !root.hasThumb && !root.hasText
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.hasPreview ? root.preview.icon : ""
                    size: 20
                    color: Theme.primary
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "replyPreviewLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.hasPreview ? root.preview.label : ""
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                }
            }
        }
    }
}
