import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
import Tovra.screens

// The project's text field: body-size text on the input fill, a border that widens to 1.4 in the
// accent colour with focus and turns to the error colour while `hasError`, the accent selection,
// and the edit menu (no Cut or Copy when `secret`). Screens give it their padding, corner radius
// and what sits inside it. A screen reader hears the field as `spokenName` and `spokenDescription`;
// a `secret` field keeps them while it hides its text and offers its text only as bullets then.
TextField {
    id: input

    property real radius: 12
    property bool hasError: false
    property bool secret: false
    property string spokenName
    property string spokenDescription

    Accessible.name: input.spokenName
    Accessible.description: input.spokenDescription

    color: input.enabled ? Theme.colors.textPrimary : Theme.colors.textSecondary
    selectionColor: Theme.accent
    selectedTextColor: Theme.onAccent
    placeholderTextColor: Theme.hint
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fieldText.pixelSize

    background: Rectangle {
        radius: input.radius
        color: Theme.inputFill
        border.width: input.activeFocus || input.hasError ? 1.4 : 1
        border.color: input.hasError ? Theme.error : input.activeFocus ? Theme.accent : Theme.colors.border
        opacity: input.enabled ? 1 : 0.7
    }

    // Qt Quick drops the name of a field that hides its text and reads its text out in clear.
    SecretFieldAccessible {
        field: input
        active: input.secret
    }

    EditMenu {
        field: input
        secret: input.secret
    }
}
