import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quillo

// One quick-reference value in large type over the blurred screen, to be
// read out or shown across a counter: copy it, or edit it.
Popup {
    id: root
    property var texts: ({})
    property Item backdrop: null
    property string field
    property string value
    signal copyRequested(string value)
    signal editRequested(string field)

    function show(field, value) {
        root.field = field;
        root.value = value;
        root.open();
    }

    objectName: "quickRefOverlay"
    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: FrostedSurface {
        objectName: "quickRefOverlayScrim"
        backdrop: root.backdrop
        // Only while shown: a closed overlay keeps no live copy of the
        // screen, which may be unloaded under it.
        blurLive: root.visible
        blur: 18
        tint: Qt.rgba(0, 0, 0, 0.35)
    }

    contentItem: Item {
        AppIconButton {
            objectName: "quickRefOverlayClose"
            anchors { right: parent.right; top: parent.top; margins: 16 }
            iconName: "close"
            iconColor: "white"
            tooltip: root.texts.close ?? ""
            onClicked: root.close()
        }
        Column {
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 32 }
            anchors.verticalCenterOffset: -40
            spacing: 16
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.field === "phone" ? root.texts.phoneTitle ?? "" : root.texts.addressTitle ?? ""
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 14 * 1.33
                font.weight: Font.DemiBold
                font.letterSpacing: 0.4
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            Text {
                objectName: "quickRefOverlayValue"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.value
                textFormat: Text.PlainText
                wrapMode: root.field === "phone" ? Text.NoWrap : Text.Wrap
                fontSizeMode: root.field === "phone" ? Text.HorizontalFit : Text.FixedSize
                minimumPixelSize: 14
                font.family: Theme.fontFamily
                font.pixelSize: root.field === "phone" ? 42 * 1.33 : 22 * 1.33
                font.weight: root.field === "phone" ? Font.Bold : Font.DemiBold
                font.letterSpacing: root.field === "phone" ? 2.4 : 0
                lineHeight: root.field === "phone" ? 1 : 1.35
                color: "white"
            }
        }
        Row {
            anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; bottomMargin: 32 }
            spacing: 12
            readonly property real buttonWidth: Math.min(220, (root.width - 64 - 12) / 2)
            AppButton {
                objectName: "quickRefCopy"
                width: parent.buttonWidth
                kind: "outlined"
                accent: "white"
                iconName: "content_copy"
                text: root.texts.copy ?? ""
                onClicked: root.copyRequested(root.value)
            }
            AppButton {
                objectName: "quickRefEdit"
                width: parent.buttonWidth
                accent: "#7C6FF0"
                iconName: "edit_outline"
                text: root.texts.edit ?? ""
                onClicked: {
                    const field = root.field;
                    root.close();
                    root.editRequested(field);
                }
            }
        }
    }
}
