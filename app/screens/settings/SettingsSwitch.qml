pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
import Tovra.screens

// A switch that shows `on` and reports the user's flip through `flipped`; the value it shows
// always comes back from the controller.
Switch {
    id: control

    required property bool on
    required property string name

    signal flipped(bool value)

    checked: control.on
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: control.name
    Accessible.checkable: true
    Accessible.checked: control.checked
    KeyActivation.onActivated: control.flipped(!control.on)
    onToggled: {
        const wanted = control.checked;
        // Keep showing the controller's value; it notifies when the new one is in place.
        control.checked = Qt.binding(() => control.on);
        control.flipped(wanted);
    }

    indicator: Rectangle {
        implicitWidth: 48
        implicitHeight: 26
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 13
        color: control.checked ? Theme.switchOnTrack : Theme.switchOffTrack
        FocusRing {
            shown: control.visualFocus
            radius: 13
        }
        Rectangle {
            x: control.checked ? parent.width - width - 3 : 3
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            radius: 10
            color: control.checked ? Theme.switchOnThumb : Theme.switchOffThumb
            Behavior on x {
                NumberAnimation { duration: 120 }
            }
        }
    }
}
