pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tovra.theme
import Tovra.screens

// One traffic figure: a violet icon over the value and its label.
Card {
    id: tile

    required property string iconName
    required property string value
    required property string label

    padding: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: tile.label
    Accessible.description: tile.value

    ColumnLayout {
        id: column
        width: tile.availableWidth
        spacing: 4

        AppIcon {
            id: icon
            name: tile.iconName
            size: 18
            color: Theme.violet
        }
        Text {
            id: valueText
            objectName: "tileValue"
            Layout.fillWidth: true
            text: tile.value
            elide: Text.ElideRight
            color: Theme.colors.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.label.pixelSize
            font.weight: Font.DemiBold
        }
        Text {
            id: labelText
            Layout.fillWidth: true
            text: tile.label
            elide: Text.ElideRight
            color: Theme.colors.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.smallLabel.pixelSize
        }
    }
}
