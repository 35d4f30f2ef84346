pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
import Tovra.screens

// The text button (a link in its look): `text` with an optional icon (18) before it, in `color`
// (the text-button colour) and the text-button style at `weight`; no fill until hovered or
// pressed. Enter, Return and Space activate it; the focus ring shows keyboard focus.
AbstractButton {
    id: button

    property color color: Theme.textButton
    property int weight: Font.Medium
    property string iconName
    property real radius: 8

    padding: 6
    focusPolicy: Qt.StrongFocus
    opacity: button.enabled ? 1 : 0.5
    Accessible.role: Accessible.Link
    Accessible.name: button.text
    KeyActivation.onActivated: button.clicked()

    contentItem: Row {
        spacing: 6
        AppIcon {
            visible: button.iconName.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: button.iconName
            size: 18
            color: button.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: button.color
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textButtonText.pixelSize
            font.weight: button.weight
        }
    }

    background: Rectangle {
        radius: button.radius
        color: Theme.tint(button.color, button.pressed ? 0.14 : (button.hovered ? 0.08 : 0))
        FocusRing {
            shown: button.visualFocus
            radius: button.radius
        }
    }
}
