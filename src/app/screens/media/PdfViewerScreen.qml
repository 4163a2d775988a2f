pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// A document's pages on a dark screen, one per view, snapping as they
// scroll; the bar names the document and the page and offers Save and
// "Open with another app" whatever the state of the body.
Item {
    id: root
    required property PdfViewerScreenModel model
    property AppNavigator navigator
    readonly property string title: ""

    objectName: "pdfViewerScreen"
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    function close() {
        if (root.navigator) root.navigator.popAppRoute();
        else root.model.close();
    }

    Rectangle {
        anchors.fill: parent
        color: "#1E1E22"
    }

    Rectangle {
        id: bar
        objectName: "pdfViewerBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 60
        color: "#121214"
        z: 2

        AppIconButton {
            id: closeButton
            objectName: "pdfViewerClose"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "close"
            iconColor: "white"
            tooltip: root.model.texts.close
            onClicked: root.close()
        }
        Column {
            anchors { left: closeButton.right; right: actions.left; leftMargin: 12; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 2
            Text {
                objectName: "pdfViewerTitle"
                width: parent.width
                text: root.model.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "pdfViewerPageLabel"
                visible: root.model.pageLabel !== ""
                text: root.model.pageLabel
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
        }
        Row {
            id: actions
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 4
            AppIconButton {
                objectName: "pdfViewerSave"
                visible: root.model.canSave
                iconName: "download"
                iconColor: "white"
                tooltip: root.model.texts.save
                onClicked: root.model.save()
            }
            AppIconButton {
                objectName: "pdfViewerShare"
                visible: root.model.canShare
                iconName: "share"
                iconColor: "white"
                tooltip: root.model.texts.share
                onClicked: root.model.share()
            }
            AppIconButton {
                objectName: "pdfViewerOpenWith"
                iconName: "open_in_new"
                iconColor: "white"
                tooltip: root.model.texts.openWith
                onClicked: root.model.openWithOtherApp()
            }
        }
    }

    AppLoader {
        objectName: "pdfViewerLoader"
        anchors.centerIn: body
        visible: root.model.loading || root.model.document.status === PdfDocumentHandle.Loading
        size: 40
        color: "white"
    }

    Text {
        objectName: "pdfViewerError"
        anchors.centerIn: body
        width: Math.min(body.width - 48, 420)
        visible: root.model.error !== ""
        text: root.model.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }

        ListView {
            id: pages
            objectName: "pdfViewerPages"
            anchors.fill: parent
            visible: root.model.document.status === PdfDocumentHandle.Ready
            clip: true
            orientation: ListView.Vertical
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: 200
            boundsBehavior: Flickable.StopAtBounds
            // Only the pages in view are drawn and held.
            cacheBuffer: 0
            model: root.model.document.pageCount
            delegate: PdfPageItem {
                required property int index
                objectName: "pdfPage_" + index
                width: pages.width
                height: pages.height
                document: root.model.document
                page: index
            }
            onCurrentIndexChanged: root.model.currentPage = pages.currentIndex + 1

            WheelHandler {
                // One notch of the wheel turns one page.
                onWheel: event => {
                    if (event.angleDelta.y < 0) pages.incrementCurrentIndex();
                    else if (event.angleDelta.y > 0) pages.decrementCurrentIndex();
                }
            }
        }
    }

    Shortcut {
        sequences: ["Down", "PgDown", "Space"]
        onActivated: pages.incrementCurrentIndex()
    }
    Shortcut {
        sequences: ["Up", "PgUp"]
        onActivated: pages.decrementCurrentIndex()
    }
}
