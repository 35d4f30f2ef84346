import QtQuick
import QtQuick.Shapes
import Tovra.theme

// The busy indicator: an arc of `sweep` degrees, 2.5 wide with round caps, drawn inside a square
// of `size` and turning once in 900 ms while `running`.
Shape {
    id: arc

    property real size: 22
    property color color: Theme.violet
    property real sweep: 270
    property real startAngle: 0
    property bool running: true

    width: arc.size
    height: arc.size
    Accessible.ignored: true

    ShapePath {
        strokeColor: arc.color
        strokeWidth: 2.5
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        PathAngleArc {
            centerX: arc.size / 2
            centerY: arc.size / 2
            radiusX: (arc.size - 2.5) / 2
            radiusY: (arc.size - 2.5) / 2
            startAngle: arc.startAngle
            sweepAngle: arc.sweep
        }
    }
    RotationAnimation on rotation {
        running: arc.running
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
    }
}
