import QtQuick
import Quillo

// The media bank as its model describes it: the bar, the error banner, the
// foreground upload bar, the background uploads and the grid in day
// sections, or the loader, the centred error with Retry, or the empty note.
Item {
    id: root
    required property MediaBankScreenModel model
    readonly property bool embedded: root.model.embedded
    readonly property var texts: root.model.texts
    readonly property int phase: root.model.phase
    signal backRequested()

    UploadJobListModel {
        id: foreground
        source: root.model.uploads
        filter: UploadJobListModel.Foreground
        foregroundKey: "media-bank"
    }

    MediaBankHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        model: root.model
        onBackRequested: root.backRequested()
    }

    Column {
        id: aboveGrid
        anchors { left: parent.left; right: parent.right; top: header.bottom }
        MediaBankBanner {
            objectName: "mediaBankBanner"
            width: parent.width
            visible: root.model.bannerShown
            text: root.model.errorText
            retryText: root.texts.retry
            onRetryRequested: root.model.refresh()
        }
        ComposerUploadBar {
            objectName: "mediaBankUploadBar"
            x: 16
            width: parent.width - 32
            // The standalone page shows it over an empty bank too; the
            // embedded panel only above the grid.
            visible: foreground.count > 0 && (root.phase === MediaBankScreenModel.Items
                     || (!root.embedded && (root.phase === MediaBankScreenModel.Empty
                                            || root.phase === MediaBankScreenModel.ErrorOnly)))
            height: visible ? implicitHeight : 0
            progress: foreground.firstProgress
            label: foreground.barLabel
            cancelTooltip: root.texts.cancel
            backgroundLabel: root.texts.background
            onCancelRequested: root.model.cancelForegroundUpload()
            onBackgroundRequested: root.model.foregroundToBackground()
        }
        BackgroundUploadsSection {
            objectName: "mediaBankBackgroundUploads"
            x: 12
            width: parent.width - 24
            visible: implicitHeight > 0 && (root.phase === MediaBankScreenModel.Items
                                             || root.phase === MediaBankScreenModel.Empty)
            height: visible ? implicitHeight : 0
            uploads: root.model.uploads
            mediaBankScope: true
        }
    }

    MediaBankGrid {
        id: grid
        anchors { left: parent.left; right: parent.right; top: aboveGrid.bottom; bottom: parent.bottom }
        visible: root.phase === MediaBankScreenModel.Items
        bank: root.model
        bottomPadding: root.embedded ? 8 : LayoutInsets.mediaBankBottomScrollPadding()
    }

    AppLoader {
        objectName: "mediaBankLoader"
        anchors.centerIn: parent
        size: 36
        spectacular: true
        visible: root.phase === MediaBankScreenModel.Loading
    }
    Text {
        objectName: "mediaBankEmpty"
        visible: root.phase === MediaBankScreenModel.Empty
        anchors { left: parent.left; right: parent.right; top: aboveGrid.bottom; margins: 32; topMargin: 48 }
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: root.texts.empty
        color: Theme.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
    }
    Column {
        objectName: "mediaBankFailed"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 16
        visible: root.phase === MediaBankScreenModel.ErrorOnly || root.phase === MediaBankScreenModel.Failed
        Text {
            objectName: "mediaBankError"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.model.errorText
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
        AppButton {
            objectName: "mediaBankRetry"
            visible: root.phase === MediaBankScreenModel.ErrorOnly
            anchors.horizontalCenter: parent.horizontalCenter
            kind: "text"
            iconName: "refresh"
            text: root.texts.retry
            onClicked: root.model.refresh()
        }
    }

    MobileGlassFab {
        objectName: "mediaBankAddFab"
        visible: !root.embedded && !root.model.selecting
        readonly property var margins: LayoutInsets.mediaBankAddFabMargin()
        anchors { right: parent.right; bottom: parent.bottom
                  rightMargin: margins.right; bottomMargin: margins.bottom }
        iconName: "add"
        tooltip: root.texts.addMedia
        onClicked: root.model.pickAndUpload()
    }

    InfoDialog {
        parent: root
        host: root.model
    }
}
