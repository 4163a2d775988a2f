import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The app bar of the settings-area and record screens: back (and, with a
// `homeTooltip`, a home button that pops back to the home page), the title
// and, at the right end, the page's own actions (children of the bar) and,
// when `clearVisible`, the delete action.
Rectangle {
    id: root
    property string title
    property string clearTooltip
    property bool clearVisible: false
    // The action's icon and whether it reacts now (a refresh while a load runs).
    property string clearIcon: "delete_outline"
    property bool clearEnabled: true
    // Empty: no home button.
    property string homeTooltip
    property AppNavigator navigator
    // Buttons placed before the delete action, in their order (not the
    // default property: screens place their own children over the bar).
    property alias actions: actionRow.data
    signal clearRequested()

    implicitHeight: 56
    color: Theme.appBarBackground

    Row {
        id: leading
        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        AppIconButton {
            id: back
            objectName: "diagnosticsBack"
            iconName: "arrow_back"
            iconSize: 20
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
        AppIconButton {
            id: home
            objectName: "appBarHome"
            visible: root.homeTooltip.length > 0
            iconName: "home"
            iconSize: 22
            tooltip: root.homeTooltip
            onClicked: if (root.navigator) root.navigator.goHome()
            ToolTip.visible: homeHover.hovered
            ToolTip.text: root.homeTooltip
            HoverHandler { id: homeHover }
        }
    }
    Text {
        textFormat: Text.PlainText
        objectName: "diagnosticsTitle"
        anchors { left: leading.right; leftMargin: 8; right: trailing.left; rightMargin: 8
                  verticalCenter: parent.verticalCenter }
        text: root.title
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.appBarForeground
    }
    Row {
        id: trailing
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 2
        Row {
            id: actionRow
            spacing: 2
        }
        AppIconButton {
            id: clearButton
            objectName: "diagnosticsClear"
            visible: root.clearVisible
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
}
