import QtQuick
import Quillo

// A settings row: leading view, title, optional subtitle and trailing view.
// Without a subtitle the side views are centred on the row; with one they
// line up with the title. It reacts to taps only when `tappable`. A dimmed
// row fades its icon and texts; the trailing view shows its own disabled
// look, so that a disabled switch still tells its value.
Item {
    id: root
    // The views at the start and the end of the row, given directly.
    property alias leading: leadingView.data
    property alias trailing: trailingView.data
    property string title
    property color titleColor: Theme.onSurface
    property string subtitle
    property bool tappable: false
    property bool dimmed: false
    signal tapped()

    readonly property bool hasSubtitle: subtitle.length > 0

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(72, texts.implicitHeight + 24)
    activeFocusOnTab: tappable
    Accessible.role: Accessible.Button
    Accessible.name: title

    Keys.onReturnPressed: if (root.tappable) root.tapped()
    Keys.onSpacePressed: if (root.tappable) root.tapped()

    Rectangle {
        anchors.fill: parent
        color: Theme.primary
        opacity: !root.tappable ? 0 : mouse.pressed ? 0.1 : (mouse.containsMouse || root.activeFocus ? 0.05 : 0)
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: root.tappable
        hoverEnabled: root.tappable
        cursorShape: root.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.tapped()
    }

    Item {
        id: leadingView
        objectName: "settingsTileLeading"
        x: 16
        opacity: root.dimmed ? 0.5 : 1
        width: 38
        height: childrenRect.height
        y: root.hasSubtitle ? texts.y + (titleText.height - height) / 2 : (root.height - height) / 2
    }
    Item {
        id: trailingView
        objectName: "settingsTileTrailing"
        anchors.right: parent.right
        anchors.rightMargin: 16
        width: childrenRect.width
        height: childrenRect.height
        y: root.hasSubtitle ? texts.y + (titleText.height - height) / 2 : (root.height - height) / 2
    }
    Column {
        id: texts
        opacity: root.dimmed ? 0.5 : 1
        anchors.left: leadingView.right
        anchors.leftMargin: 16
        anchors.right: trailingView.left
        anchors.rightMargin: trailingView.width > 0 ? 12 : 0
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            textFormat: Text.PlainText
            id: titleText
            objectName: "settingsTileTitle"
            width: parent.width
            text: root.title
            color: root.titleColor
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Medium
        }
        Text {
            textFormat: Text.PlainText
            objectName: "settingsTileSubtitle"
            width: parent.width
            visible: root.hasSubtitle
            text: root.subtitle
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
            lineHeight: 1.25
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }
}
