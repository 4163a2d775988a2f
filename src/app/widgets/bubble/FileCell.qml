import QtQuick
import Quillo

// A file message: the PDF preview for a PDF, the name-and-size row otherwise.
Item {
    id: root

    property var message
    property color textColour: message.bubble.textColour

    signal opened

    implicitWidth: message.content.isPdf ? pdf.implicitWidth : row.implicitWidth
    implicitHeight: message.content.isPdf ? pdf.implicitHeight : row.implicitHeight

    PdfAttachmentPreview {
        id: pdf

        objectName: "pdfPreview"
        visible: root.message.content.isPdf
        reference: root.message.content.isPdf ? root.message.content.mediaUrl : ""
        fileName: root.message.content.fileName
        fileSize: root.message.content.fileSize
        isMine: root.message.bubble.isMine
        onOpened: root.message.chat.openFile(root.message.messageId)
    }

    GenericFileAttachmentRow {
        id: row

        objectName: "fileRow"
        visible: !root.message.content.isPdf
        fileName: root.message.content.fileName
        fileSize: root.message.content.fileSize
        fallbackName: root.message.chat.texts.file
        isMine: root.message.bubble.isMine
        textColour: root.textColour
        maxWidth: root.message.bubble.textMaxWidth

        TapHandler {
            onTapped: root.message.chat.openFile(root.message.messageId)
        }
    }
}
