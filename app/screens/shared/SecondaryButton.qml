pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
import Tovra.screens

// The outlined button: `text` with an optional icon before it, in the text colour on a 1-wide
// border, 54 high unless given a height; `danger` makes it red (text, icon and a border at 0.55).
// Enter, Return and Space press it; hover and press tint it, the focus ring shows keyboard focus.
Button {
    id: button

    property string iconName
    property bool danger: false
    property real radius: 12
    readonly property color foreground: button.danger ? Theme.error : Theme.colors.textPrimary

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
            spacing: 10
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName.length > 0
                name: button.iconName
                size: 19
                color: button.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                color: button.foreground
                font: Theme.buttonText
            }
        }
    }

    background: Rectangle {
        radius: button.radius
        color: "transparent"
        border.width: 1
        border.color: button.danger ? Theme.tint(Theme.error, 0.55) : Theme.colors.border
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.foreground
            opacity: button.pressed ? 0.10 : (button.hovered ? 0.08 : 0)
        }
        FocusRing {
            shown: button.visualFocus
            radius: button.radius
        }
    }
}
