import QtQuick
import Quillo

// One of the app's line icons (assets/icons/<name>.svg) in a colour.
TintedIcon {
    property string name
    property real size: 24

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    source: name.length > 0 ? "qrc:/qt/qml/Quillo/assets/icons/" + name + ".svg" : ""
}
