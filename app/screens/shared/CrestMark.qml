pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tovra.theme

// The crest image over a soft violet glow, in a square 1.55 times the crest's height.
Item {
    id: mark

    // The crest's height.
    property real size: 48

    implicitWidth: 1.55 * mark.size
    implicitHeight: 1.55 * mark.size
    Accessible.ignored: true

    Shape {
        id: glow
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: glow.width / 2
                centerY: glow.height / 2
                centerRadius: glow.width / 2
                focalX: glow.width / 2
                focalY: glow.height / 2
                GradientStop { position: 0; color: Theme.tint(Theme.violet, 0.18) }
                GradientStop { position: 1; color: Theme.tint(Theme.violet, 0) }
            }
            startX: 0
            startY: 0
            PathLine { x: glow.width; y: 0 }
            PathLine { x: glow.width; y: glow.height }
            PathLine { x: 0; y: glow.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Image {
        id: crest
        objectName: "crestImage"
        anchors.centerIn: parent
        width: parent.width
        height: mark.size
        source: "qrc:/qt/qml/Tovra/assets/images/tovra-crest.png"
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
}
