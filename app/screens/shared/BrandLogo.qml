// Not ComponentBehavior: Bound: Qt 6.4's Loader makes its item in a context of its own, which a
// bound component refuses to be created in.
import QtQuick
import Tovra.theme
import Tovra.screens

// The animated brand mark: the crest with a ring turning around it once every 16 s. The ring is
// a painted layer of its own, so its frames repaint nothing else; with reduced motion it is not
// created at all.
Item {
    id: logo

    // The crest's height; the mark takes a square 2.05 times as wide.
    property real size: 118

    implicitWidth: 2.05 * logo.size
    implicitHeight: 2.05 * logo.size
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("TovraVPN")

    Loader {
        id: ringLoader
        anchors.fill: parent
        active: !Theme.reduceMotion
        sourceComponent: BrandRing {
            id: ring
            objectName: "brandRing"

            NumberAnimation on progress {
                from: 0
                to: 1
                duration: 16000
                loops: Animation.Infinite
                // Nothing turns while the window is hidden in the tray.
                paused: ring.Window.visibility === Window.Hidden
            }
        }
    }

    CrestMark {
        id: crest
        anchors.centerIn: parent
        size: logo.size
    }
}
