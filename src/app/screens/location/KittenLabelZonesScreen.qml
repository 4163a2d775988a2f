import QtQuick
import Quillo

// The page of one zone editor; KittenZoneEditorView draws it.
KittenZoneEditorView {
    objectName: "kittenLabelZonesScreen"
}
