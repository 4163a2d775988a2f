import QtQuick
import Quillo

// The card outline both home placeholders share, with a small loader over
// the whole card.
PlaceholderSlot {
    id: card

    default property alias content: inner.data

    cornerRadius: 20

    Item {
        id: inner
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 12
        anchors.bottomMargin: 12
    }

    AppLoader {
        objectName: "placeholderLoader"
        anchors.centerIn: parent
        size: 22
    }
}
