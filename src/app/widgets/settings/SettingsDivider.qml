import QtQuick
import Quillo

// The 1 px line between two rows of a card.
Rectangle {
    width: parent ? parent.width : 0
    height: 1
    color: "#EDEAF6"
}
