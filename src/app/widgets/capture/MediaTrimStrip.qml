pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Quillo

// The trim control of a video or a voice recording: the media as a row of
// frames or a waveform, the parts outside the kept span dimmed, a start and an
// end handle and a playhead. It holds no range of its own: the owner passes
// the range and playhead in and hears every change, in whole milliseconds.
Item {
    id: strip

    property var thumbnails: []
    property var waveform: []
    property bool loading: false
    property int durationMs: 0
    property int startMs: 0
    property int endMs: 0
    property int playheadMs: 0
    property int minDurationMs: 0
    // The theme.
    property color handleColor: "#FFD60A"
    property color handleIconColor: "black"
    property real handleRadius: 3
    property color handleBorderColor: "transparent"
    property real handleBorderWidth: 0
    property color playheadColor: "white"
    property color dimColor: "#8C000000"
    property var waveformGradient: []
    property bool roundedBars: false

    signal rangeChanged(int start, int end)
    signal seek(int ms)
    signal handleScrub(int ms)

    readonly property real startFrac: durationMs > 0 ? startMs / durationMs : 0
    readonly property real endFrac: durationMs > 0 ? endMs / durationMs : 1
    readonly property real playheadFrac: durationMs > 0 ? playheadMs / durationMs : 0
    readonly property real startX: startFrac * width
    readonly property real endX: endFrac * width

    implicitHeight: 56
    height: 56

    function fracAt(item, x) {
        if (strip.width <= 0) return 0
        const p = strip.mapFromItem(item, x, 0)
        return Math.max(0, Math.min(1, p.x / strip.width))
    }
    function updateStart(f) {
        const ms = background.startFor(f, strip.durationMs, strip.endMs, strip.minDurationMs)
        strip.rangeChanged(ms, strip.endMs)
        strip.handleScrub(ms)
    }
    function updateEnd(f) {
        const ms = background.endFor(f, strip.durationMs, strip.startMs, strip.minDurationMs)
        strip.rangeChanged(strip.startMs, ms)
        strip.handleScrub(ms)
    }
    function seekAt(item, x) {
        strip.seek(background.seekFor(strip.fracAt(item, x), strip.durationMs, strip.startMs, strip.endMs))
    }

    MediaTrimBackground {
        id: background
        objectName: "trimBackground"
        anchors.fill: parent
        thumbnails: strip.thumbnails
        waveform: strip.waveform
        loading: strip.loading
        waveformGradient: strip.waveformGradient
        roundedBars: strip.roundedBars
    }

    MouseArea {
        id: keptSpan
        objectName: "trimKeptSpan"
        x: strip.startX
        width: Math.max(0, Math.min(strip.endX - strip.startX, strip.width))
        height: parent.height
        onPressed: (mouse) => strip.seekAt(keptSpan, mouse.x)
        onPositionChanged: (mouse) => { if (pressed) strip.seekAt(keptSpan, mouse.x) }
    }

    Rectangle {
        objectName: "trimDimStart"
        width: Math.max(0, Math.min(strip.startX, strip.width))
        height: parent.height
        color: strip.dimColor
    }
    Rectangle {
        objectName: "trimDimEnd"
        x: Math.max(0, Math.min(strip.endX, strip.width))
        width: Math.max(0, strip.width - x)
        height: parent.height
        color: strip.dimColor
    }

    MouseArea {
        id: playhead
        objectName: "trimPlayhead"
        visible: strip.durationMs >= 1
        width: 28
        height: parent.height
        x: Math.max(0, Math.min(strip.playheadFrac * strip.width, strip.width)) - width / 2
        onPressed: (mouse) => strip.seekAt(playhead, mouse.x)
        onPositionChanged: (mouse) => { if (pressed) strip.seekAt(playhead, mouse.x) }
        Rectangle {
            anchors.centerIn: parent
            width: 2
            height: parent.height - 4
            color: strip.playheadColor
        }
    }

    component TrimHandle: MouseArea {
        id: handle
        property bool atEnd: false
        width: 44
        height: strip.height
        Rectangle {
            anchors.centerIn: parent
            width: 20
            height: 52
            radius: strip.handleRadius
            color: strip.handleColor
            border.color: strip.handleBorderColor
            border.width: strip.handleBorderWidth
            Shape {
                anchors.centerIn: parent
                width: 20
                height: 20
                ShapePath {
                    strokeColor: strip.handleIconColor
                    strokeWidth: 2.4
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    startX: handle.atEnd ? 8 : 12
                    startY: 5
                    PathLine { x: handle.atEnd ? 13 : 7; y: 10 }
                    PathLine { x: handle.atEnd ? 8 : 12; y: 15 }
                }
            }
        }
    }

    TrimHandle {
        id: startHandle
        objectName: "trimStartHandle"
        x: strip.startX - width / 2
        onPositionChanged: (mouse) => { if (pressed) strip.updateStart(strip.fracAt(startHandle, mouse.x)) }
    }
    TrimHandle {
        id: endHandle
        objectName: "trimEndHandle"
        atEnd: true
        x: strip.endX - width / 2
        onPositionChanged: (mouse) => { if (pressed) strip.updateEnd(strip.fracAt(endHandle, mouse.x)) }
    }
}
