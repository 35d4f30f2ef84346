pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
import Tovra.screens

// The filled button: `text` (with an optional icon before it) in the button style on `fill` (the
// accent; `Theme.error` for a destructive answer), 54 high unless given a height; a small spinner
// in place of the text while `busy`. Enter, Return and Space press it; a held-down or hovered
// button lightens, a disabled one fades (not while busy), the focus ring shows keyboard focus.
Button {
    id: button

    property bool busy: false
    property string iconName
    property color fill: Theme.accent
    property real radius: 14

    implicitHeight: 54
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: button.text
    KeyActivation.onActivated: button.clicked()

    contentItem: Item {
        // The label row's width (the first child; the row is centred, so childrenRect would loop).
        implicitWidth: children[0].implicitWidth
        implicitHeight: 20
        Row {
            anchors.centerIn: parent
            visible: !button.busy
            spacing: 10
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName.length > 0
                name: button.iconName
                size: 19
                color: Theme.onAccent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                color: Theme.onAccent
                font: Theme.buttonText
            }
        }
        BusyArc {
            objectName: "spinner"
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            color: Theme.onAccent
        }
    }

    background: Rectangle {
        radius: button.radius
        color: button.fill
        opacity: button.enabled || button.busy ? 1 : 0.45
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.onAccent
            opacity: button.pressed ? 0.14 : (button.hovered ? 0.08 : 0)
        }
        FocusRing {
            shown: button.visualFocus
            radius: button.radius
        }
    }
}
