import QtQuick
import Quillo

// A module shown in the home's panel before its own screen exists: its
// header with a back action and a short note.
Rectangle {
    id: root
    property string title
    property string closeText
    property string bodyText
    property bool closable: true
    signal closeRequested()

    color: "white"

    Rectangle {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground
        AppIconButton {
            id: back
            objectName: "modulePanelClose"
            visible: root.closable
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            tooltip: root.closeText
            onClicked: root.closeRequested()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "modulePanelTitle"
            anchors {
                left: root.closable ? back.right : parent.left
                leftMargin: root.closable ? 8 : 24
                verticalCenter: parent.verticalCenter
            }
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
            wrapMode: Text.WordWrap
            text: root.bodyText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: Theme.onSurfaceVariant
        }
    }
}
