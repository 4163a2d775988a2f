import QtQuick
import Quillo

// The row at the oldest end while an older page of history loads.
Item {
    objectName: "loadingMoreRow"
    implicitHeight: 24 + 32

    AppLoader {
        anchors.centerIn: parent
        size: 24
        spectacular: true
    }
}
