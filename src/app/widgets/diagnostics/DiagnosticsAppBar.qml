import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The app bar of the diagnostic screens: back, title and, when
// `clearVisible`, the delete action.
Rectangle {
    id: root
    property string title
    property string clearTooltip
    property bool clearVisible: false
    // The action's icon and whether it reacts now (a refresh while a load runs).
    property string clearIcon: "delete_outline"
    property bool clearEnabled: true
    property AppNavigator navigator
    signal clearRequested()

    implicitHeight: 56
    color: Theme.appBarBackground

    AppIconButton {
        id: back
        objectName: "diagnosticsBack"
        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        iconName: "arrow_back"
        iconSize: 20
        onClicked: if (root.navigator) root.navigator.popAppRoute()
    }
    Text {
        textFormat: Text.PlainText
        objectName: "diagnosticsTitle"
        anchors { left: back.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
        text: root.title
        font.family: Theme.fontFamily
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.appBarForeground
    }
    AppIconButton {
        id: clearButton
        objectName: "diagnosticsClear"
        visible: root.clearVisible
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        iconName: root.clearIcon
        iconSize: 22
        enabled: root.clearEnabled
        tooltip: root.clearTooltip
        onClicked: root.clearRequested()
        ToolTip.visible: clearHover.hovered
        ToolTip.text: root.clearTooltip
        HoverHandler { id: clearHover }
    }
}
