pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The row under a health pager: a chevron back, one dot per page (the shown
// one wide and in the accent) and a chevron forward.
Row {
    id: root
    property int count: 2
    property int current: 0
    property color accent: "#6FB1F0"
    property string previousTooltip
    property string nextTooltip
    signal pageRequested(int page)

    objectName: "kelvixPagerDots"
    spacing: 6

    AppIconButton {
        objectName: "kelvixPagerPrevious"
        anchors.verticalCenter: parent.verticalCenter
        enabled: root.current > 0
        iconName: "chevron_left"
        iconColor: enabled ? "#616161" : "#E0E0E0"
        tooltip: root.previousTooltip
        onClicked: if (enabled) root.pageRequested(root.current - 1)
        ToolTip.visible: previousHover.hovered
        ToolTip.text: root.previousTooltip
        HoverHandler { id: previousHover }
    }
    Repeater {
        model: root.count
        Rectangle {
            id: dot
            required property int index
            objectName: "kelvixPagerDot"
            anchors.verticalCenter: parent.verticalCenter
            width: dot.index === root.current ? 18 : 7
            height: 7
            radius: 3.5
            color: dot.index === root.current ? root.accent : "#E0E0E0"
            Behavior on width { NumberAnimation { duration: 200 } }
            Behavior on color { ColorAnimation { duration: 200 } }
            MouseArea {
                anchors { fill: parent; margins: -6 }
                cursorShape: Qt.PointingHandCursor
                onClicked: root.pageRequested(dot.index)
            }
        }
    }
    AppIconButton {
        objectName: "kelvixPagerNext"
        anchors.verticalCenter: parent.verticalCenter
        enabled: root.current < root.count - 1
        iconName: "chevron_right"
        iconColor: enabled ? "#616161" : "#E0E0E0"
        tooltip: root.nextTooltip
        onClicked: if (enabled) root.pageRequested(root.current + 1)
        ToolTip.visible: nextHover.hovered
        ToolTip.text: root.nextTooltip
        HoverHandler { id: nextHover }
    }
}
