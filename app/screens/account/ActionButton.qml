pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
import Tovra.l10n
import Tovra.shell
import Tovra.screens

// A button 54 high across the width: icon (19) and label side by side. Filled in the accent, or
// outlined; `danger` makes the outlined one red (text, icon and a border at 0.55).
AbstractButton {
    id: button

    required property string iconName
    required property string label
    property bool filled: false
    property bool danger: false

    readonly property color red: "#F0616D"
    readonly property color foreground: button.filled ? Theme.onAccent
                                                      : (button.danger ? button.red : Theme.colors.textPrimary)

    implicitHeight: 54
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: button.label
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 10
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.iconName
                size: 19
                color: button.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                color: button.foreground
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: 600
                font.letterSpacing: 0.3
            }
        }
    }

    background: Rectangle {
        radius: 12
        color: button.filled ? Theme.accent : "transparent"
        border.width: button.filled ? 0 : 1
        border.color: button.danger ? Qt.rgba(button.red.r, button.red.g, button.red.b, 0.55) : Theme.colors.border

        Rectangle {
            // hover, press and focus feedback
            anchors.fill: parent
            radius: parent.radius
            color: button.foreground
            opacity: button.pressed || button.visualFocus ? 0.10 : (button.hovered ? 0.08 : 0)
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            visible: button.visualFocus
            border.width: 2
            border.color: Theme.accent
        }
    }
}
