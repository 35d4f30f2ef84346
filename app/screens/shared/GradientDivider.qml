pragma ComponentBehavior: Bound
import QtQuick
import Tovra.theme

// A 1-high line that fades in from both ends, `indent` in from each side of the width it is given.
Item {
    id: divider

    property real indent: 0
    readonly property color lineColor: Theme.colors.border

    implicitHeight: 1
    Accessible.ignored: true

    Rectangle {
        id: line
        anchors.fill: parent
        anchors.leftMargin: divider.indent
        anchors.rightMargin: divider.indent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.tint(divider.lineColor, 0) }
            GradientStop { position: 0.5; color: Theme.tint(divider.lineColor, 0.7) }
            GradientStop { position: 1; color: Theme.tint(divider.lineColor, 0) }
        }
    }
}
