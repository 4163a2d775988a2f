pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// Every sticker of the server's packs with its meaning; a tap edits it.
Rectangle {
    id: root
    required property StickerLabelsScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string title: root.texts.title

    objectName: "stickerLabelsScreen"
    color: Theme.pageBackground

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.texts.title
        navigator: root.navigator
    }

    AppLoader {
        anchors.centerIn: parent
        visible: root.model.state === "loading"
        size: 36
        spectacular: true
    }
    Text {
        textFormat: Text.PlainText
        objectName: "stickerLabelsMessage"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: root.model.state === "failed" || root.model.state === "empty"
        text: root.model.state === "failed" ? root.texts.failed : root.texts.empty
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: Theme.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }

    Flickable {
        id: list
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        visible: root.model.state === "data"
        contentHeight: body.implicitHeight + 12 + 32
        clip: true

        Column {
            id: body
            x: 16
            y: 12
            width: list.width - 32

            Rectangle {
                width: body.width
                height: explain.implicitHeight + 28
                radius: 14
                color: Qt.rgba(Theme.primaryContainer.r, Theme.primaryContainer.g, Theme.primaryContainer.b, 0.4)
                AppIcon {
                    id: sparkles
                    x: 14
                    y: 14
                    name: "auto_awesome"
                    size: 20
                    color: Theme.primary
                }
                Text {
                    id: explain
                    textFormat: Text.PlainText
                    objectName: "stickerLabelsExplain"
                    anchors { left: sparkles.right; leftMargin: 10; right: parent.right; rightMargin: 14 }
                    y: 14
                    text: root.texts.explain
                    wrapMode: Text.Wrap
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
            }
            Item { width: 1; height: 16 }

            Repeater {
                model: root.model.packs
                delegate: Column {
                    id: pack
                    required property var modelData
                    width: body.width
                    Text {
                        textFormat: Text.PlainText
                        objectName: "stickerLabelsPack"
                        leftPadding: 4
                        topPadding: 4
                        bottomPadding: 8
                        text: pack.modelData.name
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.Bold
                    }
                    Repeater {
                        model: pack.modelData.stickers
                        delegate: StickerLabelRow {
                            required property var modelData
                            width: pack.width
                            sticker: modelData
                            prompt: root.texts.prompt
                            onEditRequested: editor.edit(modelData)
                        }
                    }
                    Item { width: 1; height: 16 }
                }
            }
        }
    }

    StickerLabelDialog {
        id: editor
        parent: root
        texts: root.texts
        onAnswered: (packId, file, text) => root.model.saveLabel(packId, file, text)
    }
}
