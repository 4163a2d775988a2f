import QtQuick

// A label zone's name on the editor's map: bold dark-brown text on a
// rounded amber chip, one line, centred on the zone's centroid. It takes no
// pointer, so the map below stays usable.
Item {
    id: root
    required property var projection
    property real lat: 0
    property real lng: 0
    property string text: ""
    property real maxWidth: 160

    // Read with the projection's revision, so it follows every pan and zoom.
    readonly property point anchor: root.projection.ready && root.projection.revision >= 0
        ? root.projection.toPoint(root.lat, root.lng) : Qt.point(0, 0)

    objectName: "labelZoneNameChip"
    visible: root.projection.ready && root.text.length > 0
    enabled: false
    width: Math.min(label.implicitWidth + 16, root.maxWidth)
    height: label.implicitHeight + 6
    x: anchor.x - width / 2
    y: anchor.y - height / 2

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "#E6FFC107"
        border.width: 1
        border.color: "#FFA000"
    }

    Text {
        id: label
        objectName: "labelZoneNameChipText"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        text: root.text
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 12
        color: "#4E342E"
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
