pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// A new ticket: its kind, the details and one optional picture or video.
Rectangle {
    id: root
    required property FeedbackNewScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string title: root.texts.title

    objectName: "feedbackNewScreen"
    color: Theme.pageBackground

    component KindTile: Rectangle {
        id: tile
        property string kind
        property string label
        property string iconName
        property color accent
        property color tint
        readonly property bool selected: root.model.kind === tile.kind

        objectName: "feedbackKind_" + kind
        height: 96
        radius: 18
        color: tile.selected ? Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.55) : "#FFFFFF"
        border.width: tile.selected ? 1.6 : 1
        border.color: tile.selected ? tile.accent : "#EDEAF6"
        Accessible.role: Accessible.RadioButton
        Accessible.name: tile.label
        TapHandler { onTapped: root.model.kind = tile.kind }
        Column {
            anchors.centerIn: parent
            spacing: 8
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40; height: 40; radius: 12
                color: tile.tint
                AppIcon { anchors.centerIn: parent; name: tile.iconName; size: 22; color: tile.accent }
            }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: tile.label
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.bold: true
                color: tile.selected ? tile.accent : "#5B5378"
            }
        }
    }

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.texts.title
        navigator: root.navigator
    }

    Flickable {
        id: page
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: bottomBar.top }
        contentHeight: form.implicitHeight + 12 + 24
        clip: true

        Column {
            id: form
            x: 16; y: 12
            width: page.width - 32
            spacing: 0

            FeedbackSectionLabel { text: root.texts.type }
            Row {
                width: parent.width
                spacing: 10
                KindTile {
                    width: (form.width - 10) / 2
                    kind: "bug"; label: root.texts.bug; iconName: "bug_report"
                    accent: "#D9783A"; tint: "#FFF0E6"
                }
                KindTile {
                    width: (form.width - 10) / 2
                    kind: "feature"; label: root.texts.feature; iconName: "auto_awesome"
                    accent: "#7C6FF0"; tint: "#F3F0FF"
                }
            }
            Item { width: 1; height: 22 }

            FeedbackSectionLabel { text: root.texts.details }
            FeedbackCard {
                width: parent.width
                height: Math.min(Math.max(details.implicitHeight, 6 * 20 + 24), 14 * 20 + 24)
                TextArea {
                    id: details
                    objectName: "feedbackDetails"
                    anchors { fill: parent; margins: 4 }
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    placeholderText: root.texts.hint
                    placeholderTextColor: Theme.muted
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    color: Theme.onSurface
                    background: null
                    readOnly: root.model.submitting
                    text: root.model.details
                    onTextChanged: if (root.model.details !== text) root.model.details = text
                }
            }
            Item { width: 1; height: 22 }

            FeedbackSectionLabel { text: root.texts.attachment }
            FeedbackCard {
                width: parent.width
                height: attachment.implicitHeight + 16
                Column {
                    id: attachment
                    x: 12; y: 8
                    width: parent.width - 24
                    spacing: 8
                    Item {
                        objectName: "feedbackAttach"
                        width: parent.width
                        height: 56
                        enabled: !root.model.submitting
                        opacity: enabled ? 1 : 0.5
                        TapHandler { onTapped: root.model.pickFile() }
                        Rectangle {
                            id: clip
                            anchors.verticalCenter: parent.verticalCenter
                            width: 36; height: 36; radius: 10
                            color: "#FFF3E0"
                            AppIcon { anchors.centerIn: parent; name: "attach_file"; size: 20; color: "#C98A00" }
                        }
                        Column {
                            anchors { left: clip.right; leftMargin: 12; right: chevron.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            Text {
                                textFormat: Text.PlainText
                                text: root.texts.attachTitle
                                font.family: Theme.fontFamily
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: Theme.onSurface
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "feedbackAttachName"
                                width: parent.width
                                elide: Text.ElideMiddle
                                text: root.model.hasFile ? root.model.pickedName : root.texts.attachOptional
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                                color: Theme.onSurfaceVariant
                            }
                        }
                        AppIcon {
                            id: chevron
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            name: "chevron_right"; size: 20; color: Theme.muted
                        }
                    }
                    Rectangle {
                        visible: root.model.hasFile
                        width: parent.width; height: 1
                        color: "#EDEAF6"
                    }
                    AppButton {
                        objectName: "feedbackRemove"
                        visible: root.model.hasFile
                        anchors.right: parent.right
                        height: 36
                        kind: "text"
                        text: root.texts.remove
                        enabled: !root.model.submitting
                        onClicked: root.model.removeFile()
                    }
                    RoundedMediaPicture {
                        objectName: "feedbackPreview"
                        visible: root.model.hasFile && root.model.previewUrl != ""
                        width: parent.width
                        height: visible ? 160 : 0
                        topLeftRadius: 14
                        topRightRadius: 14
                        bottomLeftRadius: 14
                        bottomRightRadius: 14
                        background: Theme.surfaceContainer
                        decodeWidth: 800
                        source: String(root.model.previewUrl)
                    }
                    Item { width: 1; height: 1 }
                }
            }
            Item { width: 1; height: 16 }
            Row {
                objectName: "feedbackUploading"
                visible: root.model.uploading
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                AppLoader { size: 18; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.texts.uploading
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }

    Rectangle {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 52 + 24
        color: Theme.pageBackground
        AppButton {
            objectName: "feedbackSubmit"
            anchors { fill: parent; margins: 12 }
            text: root.texts.submit
            busy: root.model.submitting
            enabled: root.model.canSubmit
            onClicked: root.model.submit()
        }
    }
}
