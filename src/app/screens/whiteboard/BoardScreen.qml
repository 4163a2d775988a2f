import QtQuick
import Quillo

// Stands in for the shared board until that screen is built; embedded in the home.
EmbeddedModulePanel {
    property bool embedded: true
    objectName: "boardScreen"
}
