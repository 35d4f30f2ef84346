import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
import Tovra.l10n
import Tovra.shell
import Tovra.screens

// One entry of the bottom tab bar: the icon (filled when selected, outlined otherwise) over the
// label.
AbstractButton {
    id: item
    required property string iconName
    required property string label
    property bool selected: false

    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.PageTab
    Accessible.name: item.label
    Accessible.selected: item.selected
    Keys.onReturnPressed: item.clicked()
    Keys.onEnterPressed: item.clicked()

    readonly property color tint: item.selected ? Theme.tabSelected : Theme.tabOther

    contentItem: Column {
        spacing: 4
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: item.iconName
            filled: item.selected
            size: 24
            color: item.tint
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: item.label
            color: item.tint
            font.family: Theme.fontFamily
            font.pixelSize: Theme.dark ? 11 : (item.selected ? 14 : 12)
            font.weight: item.selected ? 600 : 500
            font.letterSpacing: Theme.dark ? 0.4 : 0
        }
    }
    topPadding: 10
    bottomPadding: 10

    background: Rectangle {
        color: "transparent"
        border.width: item.visualFocus ? 2 : 0
        border.color: Theme.accent
        radius: 6
    }
}
