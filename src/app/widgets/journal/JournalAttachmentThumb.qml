import QtQuick
import Quillo

// One attachment tile of a ticket: the photo, the PDF's first page with a
// "PDF" badge, a loader while it renders, or an icon (PDF, broken picture,
// file) in place of what cannot be shown; the file name under it.
Rectangle {
    id: root
    required property var tile
    property color accent: "#FF9800"
    signal tapped()

    readonly property bool isImage: root.tile.isImage === true
    readonly property bool isPdf: root.tile.isPdf === true
    readonly property bool readable: (root.isImage || root.isPdf) && root.tile.exists === true

    objectName: "journalAttachment_" + (root.tile.fileName ?? "")
    radius: 12
    color: Qt.rgba(Theme.surfaceContainerHighest.r, Theme.surfaceContainerHighest.g, Theme.surfaceContainerHighest.b, 0.5)
    border.color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.18)
    clip: true
    Accessible.role: Accessible.Button
    Accessible.name: root.tile.fileName ?? ""

    Item {
        id: picture
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: name.top; margins: 6 }
        clip: true

        JournalThumbnailItem {
            id: thumb
            objectName: "journalAttachmentPicture"
            anchors.fill: parent
            visible: root.readable && thumb.status === JournalThumbnailItem.Ready
            path: root.readable ? root.tile.path : ""
            pdf: root.isPdf
        }
        Rectangle {
            objectName: "journalAttachmentPdfBadge"
            visible: root.isPdf && thumb.status === JournalThumbnailItem.Ready
            anchors { right: parent.right; bottom: parent.bottom; margins: 6 }
            width: badgeText.implicitWidth + 10
            height: badgeText.implicitHeight + 4
            radius: 4
            color: Qt.rgba(0, 0, 0, 0.55)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: "PDF"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.weight: Font.ExtraBold
                color: "white"
            }
        }
        AppLoader {
            objectName: "journalAttachmentLoading"
            anchors.centerIn: parent
            visible: root.readable && thumb.status === JournalThumbnailItem.Loading
            size: 22
        }
        AppIcon {
            objectName: "journalAttachmentIcon"
            anchors.centerIn: parent
            visible: !root.readable || thumb.status === JournalThumbnailItem.Failed
            name: !root.readable ? "insert_drive_file"
                  : (root.isPdf ? "picture_as_pdf" : "broken_image")
            size: 36
            color: Qt.rgba(Theme.onSurfaceVariant.r, Theme.onSurfaceVariant.g, Theme.onSurfaceVariant.b, 0.7)
        }
    }
    Text {
        id: name
        objectName: "journalAttachmentName"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
        text: root.tile.fileName ?? ""
        textFormat: Text.PlainText
        wrapMode: Text.WrapAnywhere
        maximumLineCount: 2
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
