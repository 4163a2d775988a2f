import QtQuick
import Quillo

// A frosted-glass surface: what lies behind it (the `backdrop` item, a
// sibling below it) blurred, under a tint, an optional gradient sheen and
// the content; clipped to its corners, with an optional border and soft
// shadow outside the clip. Where the scene graph draws without a GPU
// (software rendering) or there is no backdrop, only the tint is drawn.
Item {
    id: surface

    property Item backdrop: null
    property real borderRadius: 0
    property color tint: surface.panelTint
    property Gradient gradient: null
    // The blur's sigma, in both directions.
    property real blur: 20
    property color borderColor: "transparent"
    property real borderWidth: 0
    property color shadowColor: "transparent"
    property real shadowOffsetY: 0
    property real padding: 0
    // Whether the blur is drawn now; a surface over nothing but a plain
    // background can leave it off and keep its tint.
    property bool blurLive: true
    default property alias content: inner.data

    readonly property color headerTint: Qt.rgba(1, 1, 1, 0.78)
    readonly property color panelTint: Qt.rgba(1, 1, 1, 0.82)
    readonly property bool blurs: surface.backdrop !== null && surface.blur > 0
                                  && GraphicsInfo.api !== GraphicsInfo.Software
                                  && GraphicsInfo.api !== GraphicsInfo.Unknown

    Rectangle {
        objectName: "frostedShadow"
        visible: surface.shadowColor.a > 0
        anchors.fill: parent
        anchors.topMargin: surface.shadowOffsetY
        anchors.bottomMargin: -surface.shadowOffsetY
        radius: surface.borderRadius
        color: surface.shadowColor
        opacity: 0.5
    }

    FrostedBlur {
        objectName: "frostedBlur"
        anchors.fill: parent
        active: surface.blurs && surface.blurLive
        backdrop: surface.backdrop
        target: surface
        blur: surface.blur
        borderRadius: surface.borderRadius
    }

    Rectangle {
        objectName: "frostedTint"
        anchors.fill: parent
        radius: surface.borderRadius
        color: surface.tint
    }

    Rectangle {
        objectName: "frostedSheen"
        anchors.fill: parent
        radius: surface.borderRadius
        visible: surface.gradient !== null
        gradient: surface.gradient
        color: "transparent"
    }

    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: surface.padding
    }

    Rectangle {
        anchors.fill: parent
        visible: surface.borderWidth > 0
        radius: surface.borderRadius
        color: "transparent"
        border.color: surface.borderColor
        border.width: surface.borderWidth
    }
}
