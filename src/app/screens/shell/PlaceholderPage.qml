import QtQuick
import Quillo

// Stands in for a screen that is not built yet, so navigation to it works.
Rectangle {
    id: root
    required property PlaceholderPageModel model
    property AppNavigator navigator
    readonly property string title: model.title

    objectName: "placeholderPage"
    color: Theme.pageBackground

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground

        AppIconButton {
            id: back
            objectName: "placeholderBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            tooltip: root.model.backText
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "placeholderTitle"
            anchors { left: back.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.title
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 28
        spacing: 14
        width: Math.min(parent.width - 64, 360)

        AppSpeechBubbleIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 56
            color: Theme.primaryContainer
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
            color: Theme.onSurface
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            objectName: "placeholderText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.model.comingSoonText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: Theme.muted
            wrapMode: Text.Wrap
        }
    }
}
