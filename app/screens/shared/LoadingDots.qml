pragma ComponentBehavior: Bound
import QtQuick
import Tovra.theme
import Tovra.screens

// Three violet dots whose opacity pulses in turn, one period every 1200 ms. Runs with reduced
// motion too: it only fades, nothing moves.
Row {
    id: dots

    // The pulse's progress, 0 to 1.
    property real phase

    Accessible.role: Accessible.Animation
    Accessible.name: qsTr("Loading")

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 1200
        loops: Animation.Infinite
        paused: dots.Window.visibility === Window.Hidden  // hidden in the tray
    }

    Repeater {
        model: 3
        delegate: Item {
            id: slot
            required property int index
            width: 14
            height: 6

            Rectangle {
                objectName: "loadingDot" + slot.index
                x: 4
                width: 6
                height: 6
                radius: 3
                color: Theme.violet
                opacity: MotionCurves.loadingDotOpacity(dots.phase, slot.index)
            }
        }
    }
}
