pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tovra.theme
import Tovra.screens

// The top bar of the tabs: a light violet gradient under a static dot pattern and a thin purple
// line at the bottom, the full logo in the title's place (the title is its accessible name), the
// actions at the right. The bar looks the same in both themes, so its foreground is always dark.
Item {
    id: bar

    required property string title
    // The action buttons, right-aligned in the order given.
    default property alias actions: actionRow.data
    // For the actions' icons and texts.
    readonly property color foreground: Theme.appBarForeground

    implicitHeight: 56
    Accessible.role: Accessible.ToolBar
    Accessible.name: bar.title

    Shape {
        id: wash
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: wash.width
                y2: wash.height
                GradientStop { position: 0; color: Theme.appBarStart }
                GradientStop { position: 0.5; color: Theme.appBarMiddle }
                GradientStop { position: 1; color: Theme.appBarEnd }
            }
            startX: 0
            startY: 0
            PathLine { x: wash.width; y: 0 }
            PathLine { x: wash.width; y: wash.height }
            PathLine { x: 0; y: wash.height }
            PathLine { x: 0; y: 0 }
        }
    }

    DotGrid {
        id: dots
        objectName: "appBarDots"
        anchors.fill: parent
    }

    Rectangle {
        id: bottomLine
        objectName: "appBarLine"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.tint(Theme.purple, 0.2)
    }

    Image {
        id: logo
        objectName: "appBarLogo"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        height: 32
        width: logo.implicitHeight > 0 ? 32 * logo.implicitWidth / logo.implicitHeight : 0
        source: "qrc:/qt/qml/Tovra/assets/images/tovra-logo-full.png"
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        Accessible.role: Accessible.Heading
        Accessible.name: bar.title
    }

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
    }
}
