pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovra

// Asks before signing out. "Log Out" emits `confirmed`; Cancel, a click on the veil and Escape
// only close it. A card at most 400 wide over a black veil at 62 %, a red strip along its top.
Popup {
    id: dialog

    signal confirmed()

    readonly property color red: "#F0616D"

    parent: T.Overlay.overlay
    anchors.centerIn: T.Overlay.overlay
    width: Math.min(400, (dialog.parent ? dialog.parent.width : 400) - 48)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0

    T.Overlay.modal: Rectangle {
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

    background: Rectangle {
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.border
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 3
            color: dialog.red
        }
    }

    ColumnLayout {
        id: body
        width: dialog.availableWidth
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text
        Accessible.description: message.text

        DiamondBadge {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 28
            iconName: "logout"
            size: 60
            color: dialog.red
        }
        Text {
            id: title
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Log Out")
            color: Theme.colors.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.Bold
            font.letterSpacing: 0.2
            Accessible.role: Accessible.Heading
            Accessible.name: title.text
        }
        Text {
            id: message
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("Are you sure you want to log out of your account?")
            color: Theme.colors.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 14
            lineHeight: 1.45
            Accessible.role: Accessible.StaticText
            Accessible.name: message.text
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 24
            Layout.topMargin: 22
            spacing: 12

            Button {
                id: cancel
                objectName: "logoutCancel"
                Layout.fillWidth: true
                Layout.preferredHeight: 50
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
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: 500
                }
                background: Rectangle {
                    radius: 12
                    color: Theme.textButton
                    opacity: cancel.pressed || cancel.visualFocus ? 0.10 : (cancel.hovered ? 0.08 : 0)
                }
            }
            Button {
                id: confirm
                objectName: "logoutConfirm"
                Layout.fillWidth: true
                Layout.preferredHeight: 50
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
                    color: "#FFFFFF"
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: 600
                    font.letterSpacing: 0.3
                }
                background: Rectangle {
                    radius: 12
                    color: dialog.red
                    border.width: confirm.visualFocus ? 2 : 0
                    border.color: "#FFFFFF"
                    Rectangle {
                        anchors.fill: parent
                        radius: parent.radius
                        color: "#FFFFFF"
                        opacity: confirm.pressed ? 0.10 : (confirm.hovered ? 0.08 : 0)
                    }
                }
            }
        }
    }
}
