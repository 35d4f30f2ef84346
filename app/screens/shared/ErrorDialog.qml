pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovra.theme
import Tovra.l10n
import Tovra.shell
import Tovra.screens

// A modal error message over a black veil: a card at most 400 wide with a red strip along its top,
// the error icon in a red diamond, a title, a message and one button that closes it. The veil
// (a click on it) and Escape close it too. Place one in a screen and call
// `dialog.showErrorDialog(title, message, button)`; it returns nothing.
Popup {
    id: dialog

    property string title
    property string message
    property string buttonText
    readonly property color red: "#F0616D"

    function showErrorDialog(title: string, message: string, button: string): void {
        dialog.title = title;
        dialog.message = message;
        dialog.buttonText = button;
        dialog.open();
    }

    objectName: "errorDialog"
    // Place it in a screen that fills the window: it centres on its parent, the veil covers the
    // whole window.
    anchors.centerIn: parent
    width: Math.min(400, (dialog.parent ? dialog.parent.width : 448) - 48)
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnReleaseOutside

    T.Overlay.modal: Rectangle {
        objectName: "errorDialogVeil"
        color: Qt.rgba(0, 0, 0, 0.62)
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Dismiss")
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

    onOpened: closeButton.forceActiveFocus()

    background: Rectangle {
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.border
    }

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
            color: dialog.red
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
                color: dialog.red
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
                font.pixelSize: 18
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
                font.pixelSize: 14
                lineHeight: 1.45
                Accessible.role: Accessible.StaticText
                Accessible.name: body.text
            }
            Button {
                id: closeButton
                objectName: "errorDialogButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: 50
                focusPolicy: Qt.StrongFocus
                text: dialog.buttonText
                Accessible.role: Accessible.Button
                Accessible.name: closeButton.text
                contentItem: Text {
                    text: closeButton.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.onAccent
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.3
                }
                background: Rectangle {
                    radius: 14
                    color: Theme.accent
                    border.width: closeButton.visualFocus ? 2 : 0
                    border.color: Theme.colors.textPrimary
                }
                onClicked: dialog.close()
                Keys.onReturnPressed: dialog.close()
                Keys.onEnterPressed: dialog.close()
            }
        }
    }
}
