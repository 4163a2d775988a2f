import QtQuick
import Quillo

// The speech-bubble art fitted in a square and tinted with one colour.
Item {
    id: root
    property real size: 24
    property color color: Theme.primary

    implicitWidth: size
    implicitHeight: size

    TintedIcon {
        anchors.fill: parent
        source: "qrc:/qt/qml/Quillo/assets/icon/bubble.png"
        color: root.color
    }
}
