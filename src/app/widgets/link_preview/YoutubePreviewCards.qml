import QtQuick

// The stored previews' titles in a plain box until the cards land.
Rectangle {
    id: root

    property string conversationId
    property string messageId
    property string text
    property var storedPreviews: []
    property bool isMine

    readonly property int count: storedPreviews ? storedPreviews.length : 0

    implicitWidth: count > 0 ? Math.min(300, column.implicitWidth + 20) : 0
    implicitHeight: count > 0 ? column.implicitHeight + 16 : 0
    visible: count > 0
    radius: 12
    color: "#F2F2F7"
    border.color: "#D8D8DC"

    Column {
        id: column

        x: 10
        y: 8
        width: root.width - 20
        spacing: 4

        Repeater {
            model: root.storedPreviews

            Text {
                required property var modelData
                width: parent.width
                text: modelData.title || ""
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "#1C1C1E"
            }
        }
    }
}
