import QtQuick
import Quillo

// The persona's location-peek badge: a small pulsing amber pill while the
// persona looks at the user's place; an empty box of no size otherwise.
Item {
    id: root
    readonly property NivoraLocationPeekBadgeModel badge: App.locationPeek
    readonly property bool shown: badge !== null && badge.shown
    // The text is cut with an ellipsis beyond this.
    property real maximumWidth: 260

    objectName: "nivoraLocationPeekBadge"
    visible: root.shown
    implicitWidth: root.shown ? pill.implicitWidth : 0
    implicitHeight: root.shown ? pill.implicitHeight : 0
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        id: pill
        anchors.fill: parent
        implicitWidth: row.implicitWidth + 12
        implicitHeight: row.implicitHeight + 4
        radius: 7
        color: "#FFE8CC"
        border.width: 1
        border.color: Qt.rgba(1, 0xB8 / 255, 0x6B / 255, 0.85)

        SequentialAnimation on scale {
            // Not `shown`: that holds while a pushed page covers the home.
            running: root.visible
            loops: Animation.Infinite
            NumberAnimation { from: 1; to: 1.06; duration: 900; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1.06; to: 1; duration: 900; easing.type: Easing.InOutQuad }
        }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 3
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "location_searching"
                size: 9
                color: "#B45309"
            }
            Text {
                textFormat: Text.PlainText
                objectName: "nivoraLocationPeekText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.maximumWidth - 12 - 9 - 3)
                text: root.badge ? root.badge.text : ""
                color: "#B45309"
                font.pointSize: 7.5
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }
}
