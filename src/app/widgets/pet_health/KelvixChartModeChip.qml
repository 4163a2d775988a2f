import QtQuick

// One choice of a chart's mode switch: tinted with the accent when chosen.
Rectangle {
    id: chip
    property string label
    property bool selected: false
    property color accent: "#6FB1F0"
    signal tapped()

    height: 36
    radius: 10
    color: selected ? Qt.rgba(accent.r, accent.g, accent.b, 0.12) : "#F5F5F5"
    border.width: 1
    border.color: selected ? Qt.rgba(accent.r, accent.g, accent.b, 0.5) : "#E0E0E0"
    activeFocusOnTab: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checked: selected
    Keys.onReturnPressed: chip.tapped()
    Keys.onSpacePressed: chip.tapped()

    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: chip.label
        color: chip.selected ? chip.accent : "#616161"
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.tapped()
    }
}
