pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tovra.theme

// The modal dialog every screen uses: a card at most `maxWidth` wide (24 from each side of a
// narrower window), centred on its parent, over a black veil at `veilOpacity` named `veilText`
// for screen readers (the standard "Dismiss", given by each dialog in its own words). A click on the veil and Escape close it; on opening
// the keyboard focus goes to `initialFocus`. It fades in and grows from 92 % in 240 ms.
Popup {
    id: dialog

    property real maxWidth: 400
    property real veilOpacity: 0.62
    property string veilName
    property string veilText
    property real radius: 0
    property color fill: Theme.colors.surface
    property Item initialFocus

    anchors.centerIn: parent
    width: Math.min(dialog.maxWidth, (dialog.parent ? dialog.parent.width : dialog.maxWidth + 48) - 48)
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnReleaseOutside

    onOpened: {
        if (dialog.initialFocus)
            dialog.initialFocus.forceActiveFocus();
    }

    T.Overlay.modal: Rectangle {
        objectName: dialog.veilName
        color: Theme.tint(Theme.scrim, dialog.veilOpacity)
        Accessible.role: Accessible.Button
        Accessible.name: dialog.veilText
    }

    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 240; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.92; to: 1; duration: 240; easing.type: Easing.OutCubic }
        }
    }
    exit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 240; easing.type: Easing.InCubic }
            NumberAnimation { property: "scale"; from: 1; to: 0.92; duration: 240; easing.type: Easing.InCubic }
        }
    }

    background: Rectangle {
        radius: dialog.radius
        color: dialog.fill
        border.width: 1
        border.color: Theme.colors.border
    }
}
