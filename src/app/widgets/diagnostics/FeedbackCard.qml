import QtQuick
import Quillo

// The white card the feedback screens put their blocks on.
Rectangle {
    color: "#FFFFFF"
    border.width: 1
    border.color: "#EDEAF6"
    radius: 20
}
