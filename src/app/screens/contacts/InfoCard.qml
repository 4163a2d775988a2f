import QtQuick
import Quillo

// A rounded card holding rows of the contact page, one under the other.
Rectangle {
    default property alias rows: column.data
    width: parent ? parent.width : 0
    height: column.height
    radius: Theme.cardRadius
    color: Theme.cardColor
    clip: true
    Column {
        id: column
        width: parent.width
    }
}
