import QtQuick

// The collar's connection state as a small coloured pill.
Rectangle {
    id: root
    // kittenTrackerStatusPillVariant: {label, background, text}
    required property var status

    visible: root.status.label !== undefined
    width: text.implicitWidth + 12
    height: text.implicitHeight + 4
    radius: 10
    color: root.status.background ?? "transparent"

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: "transparent"
        border.color: root.status.text ?? "transparent"
        border.width: 1
        opacity: 0.28
    }

    Text {
        id: text
        objectName: "kittenStatusPillText"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: root.status.label ?? ""
        color: root.status.text ?? "black"
        font.pointSize: 9
        font.bold: true
        font.letterSpacing: 0.15
    }
}
