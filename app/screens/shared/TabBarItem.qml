import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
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
    KeyActivation.onActivated: item.clicked()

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
            font: item.selected ? Theme.tabLabelSelected : Theme.tabLabel
        }
    }
    topPadding: 10
    bottomPadding: 10

    background: Item {
        FocusRing {
            shown: item.visualFocus
            radius: 6
        }
    }
}
