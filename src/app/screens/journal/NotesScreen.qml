import QtQuick
import Quillo

// Stands in for the journal's notes until that screen is built; embedded in the home.
EmbeddedModulePanel {
    property bool embedded: true
    property bool aboveHomeBar: true
    objectName: "notesScreen"
}
