import QtQuick
import Qt5Compat.GraphicalEffects

// The blurred copy of what lies behind a frosted surface, rounded at its
// corners. Made only where the scene graph has a GPU.
Item {
    id: layerRoot
    property Item backdrop: null
    property Item target: null
    property real blur: 20
    property real borderRadius: 0

    // Where the surface lies over the backdrop; follows both as they move.
    readonly property rect area: {
        if (!layerRoot.backdrop || !layerRoot.target)
            return Qt.rect(0, 0, 0, 0);
        const dependencies = [layerRoot.target.x, layerRoot.target.y, layerRoot.width,
                              layerRoot.height, layerRoot.backdrop.x, layerRoot.backdrop.y];
        const at = layerRoot.target.mapToItem(layerRoot.backdrop, 0, 0);
        return Qt.rect(at.x, at.y, layerRoot.width, layerRoot.height);
    }

    ShaderEffectSource {
        id: behind
        anchors.fill: parent
        visible: false
        sourceItem: layerRoot.backdrop
        sourceRect: layerRoot.area
        live: true
    }

    GaussianBlur {
        id: blurred
        anchors.fill: parent
        visible: false
        source: behind
        deviation: layerRoot.blur
        radius: Math.min(32, Math.ceil(2 * layerRoot.blur))
        samples: 2 * Math.min(32, Math.ceil(2 * layerRoot.blur)) + 1
        transparentBorder: false
    }

    Rectangle {
        id: mask
        anchors.fill: parent
        radius: layerRoot.borderRadius
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: blurred
        maskSource: mask
    }
}
