pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
import Tovra.screens

// One of a row of joined segments (place them in a Row with spacing -1 so the borders meet):
// square corners, a 1-wide border; violet on violet at 0.16 when selected; hover, press and
// focus tint it with its text colour.
AbstractButton {
    id: segment

    required property string label
    property string iconName: ""
    property bool selected: false

    readonly property color foreground: segment.selected ? Theme.violet : Theme.colors.textSecondary

    implicitHeight: 34
    leftPadding: 10
    rightPadding: 10
    focusPolicy: Qt.StrongFocus
    checkable: false
    Accessible.role: Accessible.RadioButton
    Accessible.name: segment.label
    Accessible.checkable: true
    Accessible.checked: segment.selected
    Accessible.onPressAction: segment.clicked()
    KeyActivation.onActivated: segment.clicked()

    contentItem: Row {
        spacing: 6
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: segment.iconName.length > 0
            name: segment.iconName
            size: 16
            color: segment.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: segment.label
            color: segment.foreground
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySmall.pixelSize
            font.weight: 600
        }
    }

    background: Rectangle {
        color: segment.selected ? Theme.tint(Theme.violet, 0.16) : "transparent"
        border.width: 1
        border.color: Theme.colors.border
        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            color: segment.foreground
            opacity: segment.pressed || segment.visualFocus ? 0.10 : (segment.hovered ? 0.08 : 0)
        }
    }
}
