import QtQuick
import Tovra.theme

// The one focus ring of every control: a 2-wide line in the text colour along the inside of its
// parent (the control's background or frame), shown while `shown` holds: bind it to the control's
// `visualFocus` (focus from the keyboard), or `activeFocus` for an item that is not a control.
// Give it the parent's radius.
Rectangle {
    id: ring

    required property bool shown

    anchors.fill: parent
    color: "transparent"
    visible: ring.shown
    border.width: 2
    border.color: Theme.colors.textPrimary
}
