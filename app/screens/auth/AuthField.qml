pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovra.theme
import Tovra.screens

// One filled input of the sign-in and sign-up forms: its label, a leading icon, the message of
// its validator under it. With `secret`, the text shows as dots while `obscured` holds and a
// trailing eye button asks to toggle it.
ColumnLayout {
    id: field

    property string label
    property string iconName
    property string errorText            // its validator's message (AuthForm); empty: none
    property bool secret: false
    property bool obscured: true
    property alias text: input.text
    property alias input: input
    property alias validator: input.validator
    property alias maximumLength: input.maximumLength
    property alias inputMethodHints: input.inputMethodHints

    signal accepted()
    signal toggleObscured()

    spacing: 6

    Text {
        id: caption
        text: field.label
        color: Theme.inputLabel
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fieldLabel.pixelSize
        font.weight: Font.Medium
        Accessible.ignored: true
    }

    AppTextField {
        id: input
        objectName: "input"
        Layout.fillWidth: true
        implicitHeight: 52
        leftPadding: 48
        rightPadding: field.secret ? 48 : 16
        verticalAlignment: TextInput.AlignVCenter
        radius: 14
        hasError: field.errorText.length > 0
        secret: field.secret
        echoMode: field.secret && field.obscured ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        spokenName: field.label
        spokenDescription: field.errorText
        // Qt offers hidden items on the accessibility bus (the code and referral fields before
        // their step): a hidden field leaves it.
        Accessible.ignored: !input.visible
        onAccepted: field.accepted()

        AppIcon {
            id: leading
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: field.iconName
            size: 20
            color: input.activeFocus ? Theme.accent : Theme.fieldIcon
        }

        ToolButton {
            id: eye
            objectName: "eyeToggle"
            visible: field.secret
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.ignored: !eye.visible
            Accessible.name: field.obscured ? qsTr("Show password") : qsTr("Hide password")
            background: Rectangle {
                radius: 22
                color: Theme.tint(Theme.accent, eye.visualFocus ? 0.18 : 0)
            }
            contentItem: Item {
                AppIcon {
                    anchors.centerIn: parent
                    // Crossed out while the text is hidden, open while it shows.
                    name: field.obscured ? "visibility_off" : "visibility"
                    size: 20
                    color: Theme.fieldIcon
                }
            }
            onClicked: field.toggleObscured()
            KeyActivation.onActivated: field.toggleObscured()
        }
    }

    Text {
        id: message
        objectName: "fieldError"
        Layout.fillWidth: true
        Layout.leftMargin: 4
        visible: field.errorText.length > 0
        text: field.errorText
        color: Theme.error
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySmall.pixelSize
        Accessible.role: Accessible.StaticText
        Accessible.name: message.text
    }
}
