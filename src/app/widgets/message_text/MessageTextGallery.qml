import QtQuick
import Quillo

// Every kind of message text side by side: a page for looking at them (the
// screenshot tests show it in an offscreen and in a real window).
Rectangle {
    id: page

    color: "#F4F2FA"

    Column {
        x: 16
        y: 16
        spacing: 12

        Rectangle {
            width: bubbleText.width + 24
            height: bubbleText.height + 16
            radius: 18
            color: "#7C6FF0"

            ChatMessageText {
                id: bubbleText

                objectName: "bubbleText"
                x: 12
                y: 8
                maxWidth: 320
                font.pixelSize: 15
                color: "white"
                linkColor: "#FFF3B0"
                trailingReserve: metaRow.implicitWidth + 8
                text: "*Bold _and italic_* with ~strike~ and `code`, see https://quillo.example/docs. "
                      + "(https://quillo.example/a) and a long one "
                      + "https://example.com/a/very/long/path/that/goes/on/and/on/and/on/and/on/and/on/forever?x=1 "
                      + "party \uD83E\uDD73 with :smile: and :grin: inline"
            }

            // Stands for the bubble's meta row (shown on its own elsewhere).
            Row {
                id: metaRow

                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 12
                anchors.bottomMargin: 10
                spacing: 4

                Text {
                    textFormat: Text.PlainText
                    text: "12:00"
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 10
                }

                VantroReceiptIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: implicitWidth
                    height: implicitHeight
                    receiptState: 2
                    light: true
                }
            }
        }

        Rectangle {
            width: linkText.width + 24
            height: linkText.height + 16
            radius: 18
            color: "white"

            LinkifyText {
                id: linkText

                x: 12
                y: 8
                maxWidth: 320
                font.pixelSize: 15
                color: "#1A1430"
                text: "Caption with a link https://quillo.example/photo, *bold* and \uD83E\uDD73 as text"
            }
        }

        FormattedChatText {
            maxWidth: 320
            font.pixelSize: 15
            color: "#1A1430"
            text: "Formatted only: *bold*, _italic_, ~gone~, `mono`, snake_case_name stays"
        }

        InlineEmojiPreviewText {
            objectName: "replyPreview"
            maxWidth: 260
            maxLines: 1
            font.pixelSize: 13
            color: "#48454E"
            text: "*Reply* to :smile: a message that is much too long for one line of preview"
        }

        InlineEmojiPreviewText {
            maxWidth: 260
            maxLines: 2
            font.pixelSize: 13
            color: "#48454E"
            text: "Two lines: _formatting_ and :grin: emoji stills with an ellipsis at the end of the second line when it overflows"
        }

        InlineEmojiPreviewText {
            maxWidth: 260
            maxLines: 1
            text: " :smile::grin: :joy: "
        }

        ConversationLastMessagePreview {
            width: 260
            font.pixelSize: 13
            color: "#48454E"
            previewText: "Last message :smile: with a token that becomes its glyph and a long tail"
            lastMessageType: "text"
        }

        Row {
            spacing: 10

            Repeater {
                model: 3

                Rectangle {
                    required property int index
                    width: 40
                    height: 24
                    radius: 6
                    color: "#2F6FED"

                    VantroReceiptIcon {
                        anchors.centerIn: parent
                        width: implicitWidth
                        height: implicitHeight
                        receiptState: parent.index
                        light: true
                    }
                }
            }

            Repeater {
                model: 3

                Rectangle {
                    required property int index
                    width: 40
                    height: 24
                    radius: 6
                    color: "white"

                    VantroReceiptIcon {
                        anchors.centerIn: parent
                        width: implicitWidth
                        height: implicitHeight
                        receiptState: parent.index
                    }
                }
            }
        }
    }
}
