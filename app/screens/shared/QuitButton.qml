import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
import Tovra.screens

// The window's own way to quit, for a desktop without a notification area (where the close button
// only minimises the window): a round power button, 40 across, emitting `clicked`.
ToolButton {
    id: button
    objectName: "quitButton"
    width: 40
    height: 40
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    // Qt offers hidden items on the accessibility bus: a hidden control leaves it.
    Accessible.ignored: !visible
    Accessible.name: qsTr("Quit TovraVPN")
    KeyActivation.onActivated: button.clicked()
    background: Rectangle {
        radius: 20
        color: Theme.tint(Theme.colors.textPrimary, button.pressed || button.visualFocus ? 0.12 : (button.hovered ? 0.08 : 0))
        FocusRing {
            shown: button.visualFocus
            radius: 20
        }
    }
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: "power_settings_new"
            size: 20
            color: Theme.colors.textSecondary
        }
    }
}
