pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovra.theme
import Tovra.screens

// One row of the language menu, 44 high: the language's own name, in the accent colour and with
// a check mark when it is the current one.
MenuItem {
    id: row

    required property string code
    required property string label
    required property string current
    readonly property bool selected: AuthRules.languageBadge(row.code) === AuthRules.languageBadge(row.current)

    objectName: "languageRow_" + row.code
    implicitHeight: 44
    leftPadding: 16
    rightPadding: 14
    text: row.label
    Accessible.role: Accessible.MenuItem
    Accessible.name: row.label
    Accessible.checkable: true
    Accessible.checked: row.selected

    indicator: Item {}
    arrow: Item {}
    contentItem: RowLayout {
        spacing: 10
        Text {
            Layout.fillWidth: true
            text: row.label
            color: row.selected ? Theme.accent : Theme.colors.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.body.pixelSize
            font.weight: row.selected ? Font.DemiBold : Font.Normal
        }
        AppIcon {
            visible: row.selected
            name: "check"
            size: 18
            color: Theme.accent
        }
    }
    background: Rectangle {
        color: row.highlighted ? Theme.colors.surfaceRaised : "transparent"
    }
}
