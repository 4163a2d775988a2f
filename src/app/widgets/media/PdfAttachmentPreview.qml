import QtQuick
import Quillo

// A PDF attachment: a page-shaped card (A4 portrait) showing the document's
// first page, with a PDF badge, its name below and its size when known.
Column {
    id: root

    property string reference
    property string fileName
    property string fileSize
    property bool isMine
    property color textColour: root.isMine ? "white" : "#1C1C1E"

    signal opened

    width: 148
    spacing: 6

    Rectangle {
        id: card
        objectName: "pdfCard"
        width: 148
        height: 209.31428571428572
        radius: 10
        clip: true
        color: root.isMine ? Qt.rgba(1, 1, 1, 0.22) : "#F2F2F5"

        PdfFirstPageItem {
            id: firstPage
            objectName: "pdfFirstPage"
            anchors.fill: parent
            reference: root.reference
        }
        AppLoader {
            objectName: "pdfCardLoader"
            anchors.centerIn: parent
            visible: firstPage.loading
            size: 22
            color: root.isMine ? "white" : "#E05252"
        }
        AppIcon {
            objectName: "pdfCardIcon"
            anchors.centerIn: parent
            visible: !firstPage.loading && !firstPage.hasPage
            name: "picture_as_pdf"
            size: 44
            color: "#E05252"
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.height * 0.35
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.12) }
            }
        }
        Rectangle {
            // The PDF badge.
            anchors { right: parent.right; bottom: parent.bottom; margins: 8 }
            width: badgeText.implicitWidth + 12
            height: 20
            radius: 5
            color: "#D93A3A"
            border.color: Qt.rgba(0, 0, 0, 0.12)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: "PDF"
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.bold: true
            }
        }
    }

    Text {
        objectName: "pdfCardTitle"
        width: 148
        text: root.fileName !== "" ? root.fileName : "PDF"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: root.textColour
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }

    Text {
        objectName: "pdfCardSize"
        visible: root.fileSize !== ""
        width: 148
        text: root.fileSize
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: root.textColour
        opacity: 0.7
        font.family: Theme.fontFamily
        font.pixelSize: 11
    }

    TapHandler {
        onTapped: root.opened()
    }
}
