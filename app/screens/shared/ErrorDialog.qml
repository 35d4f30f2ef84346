pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tovra.theme
import Tovra.screens

// A modal error message (an AppDialog over the veil at 0.62): a card at most 400 wide with a red
// strip along its top, the error icon in a red diamond, a title, a message and one button that
// closes it. The veil (a click on it) and Escape close it too. Place one in a screen that fills
// the window and call `dialog.showErrorDialog(title, message, button)`; it returns nothing.
AppDialog {
    id: dialog

    property string title
    property string message
    property string buttonText

    function showErrorDialog(title: string, message: string, button: string): void {
        dialog.title = title;
        dialog.message = message;
        dialog.buttonText = button;
        dialog.open();
    }

    objectName: "errorDialog"
    veilName: "errorDialogVeil"
    veilText: qsTr("Dismiss")
    initialFocus: closeButton

    ColumnLayout {
        id: card
        width: dialog.availableWidth
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        Accessible.description: dialog.message

        Rectangle {
            id: strip
            Layout.fillWidth: true
            implicitHeight: 3
            color: Theme.error
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 24
            Layout.topMargin: 22
            spacing: 12

            DiamondBadge {
                Layout.alignment: Qt.AlignHCenter
                iconName: "error"
                size: 60
                color: Theme.error
            }
            Text {
                id: heading
                objectName: "errorDialogTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: dialog.title
                color: Theme.colors.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.titleLarge.pixelSize
                font.bold: true
                font.letterSpacing: 0.2
                Accessible.role: Accessible.Heading
                Accessible.name: heading.text
            }
            DataText {
                id: body
                objectName: "errorDialogMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: dialog.message
                color: Theme.colors.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.body.pixelSize
                lineHeight: 1.45
                Accessible.role: Accessible.StaticText
                Accessible.name: body.text
            }
            PrimaryButton {
                id: closeButton
                objectName: "errorDialogButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: 50
                text: dialog.buttonText
                onClicked: dialog.close()
            }
        }
    }
}
