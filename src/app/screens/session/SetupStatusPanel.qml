import QtQuick
import Quillo

// The setup screen while it asks the server, and when the server cannot be reached.
Column {
    id: root
    required property SetupScreenModel model
    readonly property bool checking: model.stage === SetupScreenModel.Checking

    spacing: 16

    AppLoader {
        objectName: "checkingLoader"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.checking
        size: 36
        spectacular: true
    }
    AppIcon {
        objectName: "unreachableIcon"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: !root.checking
        name: "cloud_off"
        size: 48
        color: Theme.outline
    }
    Text {
        textFormat: Text.PlainText
        objectName: "statusText"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: root.checking ? root.model.connectingText : root.model.unreachableText
        color: root.checking ? Theme.onSurfaceVariant : Theme.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: root.checking ? Theme.bodySize : 17
        font.weight: root.checking ? Font.Normal : Font.DemiBold
        wrapMode: Text.Wrap
    }
    AppButton {
        objectName: "retryButton"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: !root.checking
        kind: "tonal"
        text: root.model.retryText
        onClicked: root.model.retry()
    }
}
