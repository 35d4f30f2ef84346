pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Tovra.theme
import Tovra.l10n
import Tovra.shell
import Tovra.screens

// The forms' full-width button, 54 high: its text, or a small white spinner while `busy`.
Button {
    id: button

    property bool busy: false

    implicitHeight: 54
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: button.text

    contentItem: Item {
        implicitHeight: 20
        Text {
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            color: Theme.onAccent
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            font.letterSpacing: 0.3
        }
        Shape {
            objectName: "spinner"
            anchors.centerIn: parent
            visible: button.busy
            width: 22
            height: 22
            ShapePath {
                strokeColor: "#FFFFFF"
                strokeWidth: 2.5
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: 11
                    centerY: 11
                    radiusX: 9.75
                    radiusY: 9.75
                    startAngle: 0
                    sweepAngle: 270
                }
            }
            RotationAnimator on rotation {
                running: button.busy
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
            }
        }
    }

    background: Rectangle {
        radius: 14
        color: Theme.accent
        opacity: button.enabled || button.busy ? 1 : 0.45
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.colors.textPrimary
    }

    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
}
