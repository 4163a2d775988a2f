import QtQuick
import Quillo

// A 15 px white icon, 6 px, then the label view given as `content`, or else
// the text in white 13 px semi-bold on one line.
Item {
    id: root

    property string icon
    property string text
    default property alias content: labelHolder.data

    implicitHeight: Math.max(15, labelHolder.visibleChildren.length === 0 ? label.implicitHeight : labelHolder.childrenRect.height)
    // The icon, the gap and the whole text or label view, uncut.
    implicitWidth: 15 + 6 + (labelHolder.visibleChildren.length === 0 ? label.implicitWidth : labelHolder.visibleChildren[0].implicitWidth)

    AppIcon {
        id: glyph

        anchors.verticalCenter: parent.verticalCenter
        name: root.icon
        size: 15
        color: "white"
    }
    Item {
        id: labelHolder

        anchors { left: glyph.right; leftMargin: 6; right: parent.right; verticalCenter: parent.verticalCenter }
        height: childrenRect.height
    }
    Text {
        id: label

        objectName: "locationCaption"
        visible: labelHolder.visibleChildren.length === 0
        anchors { left: glyph.right; leftMargin: 6; right: parent.right; verticalCenter: parent.verticalCenter }
        textFormat: Text.PlainText
        text: root.text
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
