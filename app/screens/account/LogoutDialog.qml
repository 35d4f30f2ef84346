pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovra.theme
import Tovra.l10n
import Tovra.shell
import Tovra.screens

// Asks before signing out: a standard alert dialog with its title, its text, and the actions at
// its foot, a "Cancel" text button and a red filled "Log Out". "Log Out" emits `confirmed`;
// Cancel, a click on the veil and Escape only close it.
Popup {
    id: dialog

    signal confirmed()

    parent: T.Overlay.overlay
    anchors.centerIn: T.Overlay.overlay
    width: Math.min(360, (dialog.parent ? dialog.parent.width : 360) - 48)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    onOpened: cancel.forceActiveFocus()

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.5)
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Dismiss")
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100; easing.type: Easing.InCubic }
    }

    background: Rectangle {
        radius: 20
        color: Theme.colors.surfaceRaised
        border.width: 1
        border.color: Theme.colors.border
    }

    ColumnLayout {
        id: body
        width: dialog.availableWidth
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text
        Accessible.description: message.text

        Text {
            id: title
            objectName: "logoutTitle"
            Layout.fillWidth: true
            text: qsTr("Log Out")
            color: Theme.colors.textPrimary
            font: Theme.headline
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: title.text
        }
        Text {
            id: message
            objectName: "logoutMessage"
            Layout.fillWidth: true
            Layout.topMargin: 16
            wrapMode: Text.Wrap
            text: qsTr("Are you sure you want to log out of your account?")
            color: Theme.colors.textSecondary
            font: Theme.body
            lineHeight: 1.4
            Accessible.role: Accessible.StaticText
            Accessible.name: message.text
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 24
            spacing: 8

            Button {
                id: cancel
                objectName: "logoutCancel"
                implicitHeight: 40
                leftPadding: 16
                rightPadding: 16
                text: qsTr("Cancel")
                flat: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: cancel.text
                Keys.onReturnPressed: cancel.clicked()
                Keys.onEnterPressed: cancel.clicked()
                onClicked: dialog.close()
                contentItem: Text {
                    text: cancel.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.textButton
                    font: Theme.textButtonText
                }
                background: Rectangle {
                    radius: 20
                    color: Theme.textButton
                    opacity: cancel.pressed || cancel.visualFocus ? 0.14 : (cancel.hovered ? 0.08 : 0)
                    border.width: cancel.visualFocus ? 2 : 0
                    border.color: Theme.textButton
                }
            }
            Button {
                id: confirm
                objectName: "logoutConfirm"
                implicitHeight: 40
                leftPadding: 24
                rightPadding: 24
                text: qsTr("Log Out")
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: confirm.text
                Keys.onReturnPressed: confirm.clicked()
                Keys.onEnterPressed: confirm.clicked()
                onClicked: {
                    dialog.close();
                    dialog.confirmed();
                }
                contentItem: Text {
                    text: confirm.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.onAccent
                    font: Theme.buttonText
                }
                background: Rectangle {
                    radius: 20
                    color: Theme.error
                    border.width: confirm.visualFocus ? 2 : 0
                    border.color: Theme.colors.textPrimary
                    Rectangle {
                        anchors.fill: parent
                        radius: parent.radius
                        color: Theme.onAccent
                        opacity: confirm.pressed ? 0.14 : (confirm.hovered ? 0.08 : 0)
                    }
                }
            }
        }
    }
}
