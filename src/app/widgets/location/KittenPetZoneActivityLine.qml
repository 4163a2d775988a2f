import QtQuick
import Quillo

// Where a pet is, what it does and, when its pin is old, how old, on one
// line: "Home · Sleeping · pin 12 min old".
Item {
    id: root
    // kittenPetZoneActivityLine: {zone, zoneColor, emphasis, activity, fixAge}
    property var line: ({})
    property real pointSize: 11
    property color activityColor: Theme.onSurfaceVariant

    implicitWidth: zone.implicitWidth + rest.implicitWidth
    implicitHeight: zone.implicitHeight
    clip: true

    Row {
        anchors.verticalCenter: parent.verticalCenter
        Text {
            id: zone
            objectName: "kittenZoneLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width)
            textFormat: Text.PlainText
            text: root.line.zone ?? ""
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pointSize: root.pointSize
            font.weight: root.line.emphasis ? Font.Bold : Font.Medium
            color: root.line.zoneColor ?? root.activityColor
        }
        Text {
            id: rest
            objectName: "kittenActivityLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, root.width - zone.width))
            textFormat: Text.PlainText
            text: " · " + (root.line.activity ?? "")
                  + ((root.line.fixAge ?? "") !== "" ? " · " + root.line.fixAge : "")
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pointSize: root.pointSize
            color: root.activityColor
        }
    }
}
