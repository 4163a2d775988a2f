import QtQuick
import QtQuick.Controls.Basic
import Quillo

// A labelled input with a leading icon, on a soft filled surface that gets a
// primary outline while focused.
Item {
    id: root
    property string label
    property string iconName
    // Shown in the empty field once the label has moved up.
    property string hint
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias input: input
    signal accepted()

    implicitWidth: 320
    implicitHeight: 56
    activeFocusOnTab: false

    Rectangle {
        anchors.fill: parent
        radius: Theme.fieldRadius
        color: input.activeFocus ? Theme.surface : Theme.surfaceContainerLow
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? Theme.primary : Theme.surfaceContainerHighest
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }
    AppIcon {
        id: icon
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        name: root.iconName
        size: 20
        color: input.activeFocus ? Theme.primary : Theme.outline
    }
    Text {
        textFormat: Text.PlainText
        // The label rests inside the field and moves up once there is text or focus.
        id: floating
        readonly property bool raised: input.activeFocus || input.text.length > 0
        x: input.x
        y: raised ? 8 : (root.height - height) / 2
        text: root.label
        color: input.activeFocus ? Theme.primary : Theme.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: raised ? 11 : 15
        font.weight: raised ? Font.DemiBold : Font.Normal
        Behavior on y { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }
    Text {
        textFormat: Text.PlainText
        anchors { left: input.left; right: input.right; verticalCenter: input.verticalCenter }
        visible: root.hint.length > 0 && input.activeFocus && input.text.length === 0
        text: root.hint
        elide: Text.ElideRight
        color: Theme.outline
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }
    TextInput {
        id: input
        objectName: root.objectName.length > 0 ? root.objectName + "Input" : ""
        anchors { left: icon.right; leftMargin: 12; right: parent.right; rightMargin: 16 }
        y: 25
        height: 24
        focus: true
        activeFocusOnTab: true
        clip: true
        color: Theme.onSurface
        selectionColor: Theme.primaryContainer
        selectedTextColor: Theme.onPrimaryContainer
        font.family: Theme.fontFamily
        font.pixelSize: 15
        verticalAlignment: TextInput.AlignVCenter
        passwordCharacter: "•"
        Accessible.name: root.label
        onAccepted: root.accepted()
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onPressed: (mouse) => { input.forceActiveFocus(); mouse.accepted = false; }
    }
}
