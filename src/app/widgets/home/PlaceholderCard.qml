import QtQuick
import Quillo

// The card outline both home placeholders share, with a small loader over
// the whole card.
PlaceholderSlot {
    id: card

    default property alias content: inner.data
    // The loader shows (and turns) only while something is on its way.
    property bool loading: true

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
        visible: card.loading
        anchors.centerIn: parent
        size: 22
    }
}
