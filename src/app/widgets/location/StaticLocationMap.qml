pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// A map thumbnail around a point: a tinted grid with the pin, until the tile
// map lands.
RoundedMediaPicture {
    id: root

    property real latitude
    property real longitude
    property int zoom: 14
    property bool showPin: true

    background: "#DDE8D5"

    Repeater {
        model: 6

        Rectangle {
            required property int index
            x: root.width * (index + 1) / 7
            width: 1
            height: root.height
            color: "#C2D3B8"
        }
    }

    Rectangle {
        y: root.height * 0.6
        width: root.width
        height: 6
        color: "#F7F3E8"
    }

    AppIcon {
        visible: root.showPin
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -10
        name: "place"
        size: 28
        color: "#E05252"
    }
}
