import QtQuick
import QtQuick.Shapes

// The settings' pastel panel behind a profile: rounded corners and a gradient
// from the top left corner to the bottom right one, which a Rectangle's
// gradient (straight down or across only) cannot draw.
Shape {
    id: root
    property real radius: 24

    ShapePath {
        strokeColor: "transparent"
        fillGradient: LinearGradient {
            x1: 0
            y1: 0
            x2: root.width
            y2: root.height
            GradientStop { position: 0; color: "#F1ECFF" }
            GradientStop { position: 1; color: "#FDEBF3" }
        }
        startX: root.radius
        startY: 0
        PathLine { x: root.width - root.radius; y: 0 }
        PathArc { x: root.width; y: root.radius; radiusX: root.radius; radiusY: root.radius }
        PathLine { x: root.width; y: root.height - root.radius }
        PathArc { x: root.width - root.radius; y: root.height; radiusX: root.radius; radiusY: root.radius }
        PathLine { x: root.radius; y: root.height }
        PathArc { x: 0; y: root.height - root.radius; radiusX: root.radius; radiusY: root.radius }
        PathLine { x: 0; y: root.radius }
        PathArc { x: root.radius; y: 0; radiusX: root.radius; radiusY: root.radius }
    }
}
