import QtQuick
import Quillo

// A failed reload over the items still shown: its line and Retry.
Rectangle {
    id: banner
    property string text
    property string retryText
    signal retryRequested()

    height: visible ? 52 : 0
    color: Theme.surfaceContainerHigh

    AppIcon {
        id: icon
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        name: "cloud_off"
        size: 20
        color: Theme.onSurfaceVariant
    }
    Text {
        objectName: "mediaBankBannerText"
        anchors { left: icon.right; leftMargin: 12; right: retry.left; rightMargin: 8
                  verticalCenter: parent.verticalCenter }
        textFormat: Text.PlainText
        text: banner.text
        elide: Text.ElideRight
        maximumLineCount: 2
        wrapMode: Text.Wrap
        color: Theme.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: Theme.smallSize
    }
    AppButton {
        id: retry
        objectName: "mediaBankBannerRetry"
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        kind: "text"
        text: banner.retryText
        onClicked: banner.retryRequested()
    }
}
