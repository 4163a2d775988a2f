import QtQuick
import Quillo

// Stands in for the media bank until that screen is built; embedded in the home.
EmbeddedModulePanel {
    property bool embedded: true
    objectName: "mediaBankScreen"
}
