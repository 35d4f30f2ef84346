pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovra.theme
import Tovra.screens

// Asks before signing out: an AppDialog in the look of a standard alert dialog (raised, rounded,
// over the veil at 0.5) with its title, its text, and the actions at its foot, a "Cancel" text
// button and a red filled "Log Out". "Log Out" emits `confirmed`; Cancel, a click on the veil and
// Escape only close it.
AppDialog {
    id: dialog

    signal confirmed()

    parent: T.Overlay.overlay
    maxWidth: 360
    veilOpacity: 0.5
    veilText: qsTr("Dismiss")
    radius: 20
    fill: Theme.colors.surfaceRaised
    padding: 24
    initialFocus: cancel

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100; easing.type: Easing.InCubic }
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

            TextButton {
                id: cancel
                objectName: "logoutCancel"
                implicitHeight: 40
                leftPadding: 16
                rightPadding: 16
                radius: 20
                text: qsTr("Cancel")
                Accessible.role: Accessible.Button
                onClicked: dialog.close()
            }
            PrimaryButton {
                id: confirm
                objectName: "logoutConfirm"
                implicitHeight: 40
                leftPadding: 24
                rightPadding: 24
                radius: 20
                fill: Theme.error
                text: qsTr("Log Out")
                onClicked: {
                    dialog.close();
                    dialog.confirmed();
                }
            }
        }
    }
}
