pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
import Tovra.l10n
import Tovra.shell
import Tovra.screens

// A text button (a link): Enter and Space activate it like a click.
AbstractButton {
    id: link

    property color color: Theme.textButton
    property int weight: Font.Medium
    property string iconName

    padding: 6
    focusPolicy: Qt.StrongFocus
    opacity: link.enabled ? 1 : 0.5
    Accessible.role: Accessible.Link
    Accessible.name: link.text

    contentItem: Row {
        spacing: 6
        AppIcon {
            visible: link.iconName.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: link.iconName
            size: 18
            color: link.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: link.text
            color: link.color
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: link.weight
            font.underline: link.visualFocus
        }
    }

    background: Rectangle {
        radius: 8
        color: link.visualFocus ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14) : "transparent"
    }

    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()
}
