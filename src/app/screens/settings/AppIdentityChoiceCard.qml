import QtQuick
import Quillo

// One app identity to choose: its icon, name and option number. The chosen
// one is filled with the primary colour and framed by it; fill and frame
// change over 200 ms. A tap asks to choose it; choosing the chosen one is
// the page model's to ignore.
Rectangle {
    id: root
    required property int identityIndex
    required property string name
    required property string iconAsset
    required property string option
    required property bool selected
    signal chosen()

    objectName: "appIdentityCard_" + root.identityIndex
    implicitHeight: column.implicitHeight + 24
    radius: 14
    color: root.selected ? Qt.alpha(Theme.primary, 0.08) : "#F7F5FF"
    border.width: root.selected ? 2 : 1
    border.color: root.selected ? Theme.primary : "#EDEAF6"
    activeFocusOnTab: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: root.name
    Accessible.checkable: true
    Accessible.checked: root.selected
    Keys.onReturnPressed: root.chosen()
    Keys.onSpacePressed: root.chosen()

    Behavior on color { ColorAnimation { duration: 200 } }
    Behavior on border.color { ColorAnimation { duration: 200 } }
    Behavior on border.width { NumberAnimation { duration: 200 } }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: Theme.primary
        opacity: mouse.pressed ? 0.08 : (mouse.containsMouse || root.activeFocus ? 0.04 : 0)
    }

    Column {
        id: column
        y: 12
        width: parent.width
        spacing: 0

        RoundedImage {
            objectName: "appIdentityIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 52
            height: 52
            radius: 14
            source: "qrc:/qt/qml/Quillo/" + root.iconAsset
        }
        Item { width: 1; height: 8 }
        Text {
            textFormat: Text.PlainText
            objectName: "appIdentityName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: root.name
            color: root.selected ? Theme.primary : "#5B5378"
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: root.selected ? Font.Bold : Font.Medium
        }
        Item { width: 1; height: 4 }
        Text {
            textFormat: Text.PlainText
            objectName: "appIdentityOption"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: root.option
            color: Qt.alpha(Theme.onSurfaceVariant, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.selected ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: root.chosen()
    }
}
