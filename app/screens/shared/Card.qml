pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme

// The card style: a box in the palette's surface colour with a 1-wide border and square corners,
// no shadow. Children go into the content; the padding is the caller's to change.
Frame {
    id: card

    property color fill: Theme.colors.surface
    property color borderColor: Theme.colors.border

    padding: 16
    background: Rectangle {
        color: card.fill
        border.width: 1
        border.color: card.borderColor
    }
}
