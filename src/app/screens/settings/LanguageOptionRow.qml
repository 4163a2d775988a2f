import QtQuick
import Quillo

// One language to choose: its badge, its name over how it names itself, and
// the round mark of the current choice.
Item {
    id: root
    property string value
    property string title
    property string subtitle
    // "EN" or "HU"; empty for the device's language (a phone tile instead).
    property string badge
    property bool selected: false
    signal tapped()

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(72, texts.implicitHeight + 24)
    activeFocusOnTab: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    Accessible.checked: selected

    Keys.onReturnPressed: root.tapped()
    Keys.onSpacePressed: root.tapped()

    Rectangle {
        anchors.fill: parent
        color: Theme.primary
        opacity: root.selected ? 0.06 : 0
    }
    Rectangle {
        anchors.fill: parent
        color: Theme.primary
        opacity: mouse.pressed ? 0.1 : (mouse.containsMouse || root.activeFocus ? 0.04 : 0)
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }

    Item {
        id: badgeView
        x: 16
        width: 38
        height: 38
        anchors.verticalCenter: parent.verticalCenter

        SettingsPastelIcon {
            visible: root.badge.length === 0
            iconName: "phone_android"
            key: "LanguageSystem"
        }
        Rectangle {
            objectName: "languageBadge"
            visible: root.badge.length > 0
            anchors.fill: parent
            radius: 11
            color: root.selected ? Qt.alpha(Theme.primary, 0.12)
                                 : (root.badge === "HU" ? "#EAF7EE" : "#E8EEFF")
            border.width: root.selected ? 1 : 0
            border.color: Qt.alpha(Theme.primary, 0.45)
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: root.badge
                color: root.selected ? Theme.primary : (root.badge === "HU" ? "#2E7D32" : "#3D5AFE")
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.ExtraBold
                font.letterSpacing: 0.5
            }
        }
    }

    Column {
        id: texts
        anchors.left: badgeView.right
        anchors.leftMargin: 14
        anchors.right: mark.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            textFormat: Text.PlainText
            objectName: "languageOptionTitle"
            width: parent.width
            text: root.title
            color: root.selected ? Theme.primary : Theme.onSurface
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: root.selected ? Font.Bold : Font.Medium
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: root.subtitle
            color: Theme.onSurfaceVariant
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }

    Rectangle {
        id: mark
        objectName: "languageSelectionMark"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        radius: 12
        color: root.selected ? Theme.primary : "transparent"
        border.width: root.selected ? 0 : 1.5
        border.color: Theme.outlineVariant
        Behavior on color { ColorAnimation { duration: 180 } }

        AppIcon {
            anchors.centerIn: parent
            name: "check"
            size: 16
            color: Theme.onPrimary
            opacity: root.selected ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 180 } }
        }
    }
}
