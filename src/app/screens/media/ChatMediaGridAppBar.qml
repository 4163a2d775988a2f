import QtQuick
import Quillo

// The shared-media grid's bar: back and the title.
Rectangle {
    id: bar
    required property ChatMediaGridScreenModel model

    height: 56
    color: Theme.appBarBackground
    AppIconButton {
        id: back
        objectName: "chatMediaGridBack"
        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        iconName: "arrow_back"
        iconSize: 20
        tooltip: bar.model.backText
        onClicked: bar.model.close()
    }
    Text {
        textFormat: Text.PlainText
        objectName: "chatMediaGridTitle"
        anchors { left: back.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
        text: bar.model.title
        color: Theme.appBarForeground
        font.family: Theme.fontFamily
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.divider
    }
}
