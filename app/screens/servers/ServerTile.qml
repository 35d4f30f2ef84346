pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovra.theme
import Tovra.screens

// One server of the list: its flag (a globe when there is none), its name, and for the selected
// server a bold violet name and a check mark. A click, Enter or Space picks it. With `divider`
// a faded line, indented 20 on both sides, separates it from the tile above.
ItemDelegate {
    id: tile

    required property string displayName
    required property string countryCode
    required property bool selected
    // Milliseconds; ServerListModel.NoAnswer or NotMeasured otherwise.
    required property int latency
    required property int latencyLevel
    property bool divider: false

    signal picked()

    readonly property color nameColor: tile.selected ? Theme.violet : Theme.colors.textPrimary
    readonly property string latencyText: tile.latency >= 0 ? qsTr("%1 ms").arg(tile.latency)
                                                            : tile.latencyLevel === ServerListModel.Silent ? "—" : ""
    readonly property string spokenName: tile.selected ? qsTr("%1, selected").arg(tile.displayName) : tile.displayName

    implicitHeight: 58 + (tile.divider ? 1 : 0)
    topPadding: tile.divider ? 13 : 12
    bottomPadding: 12
    leftPadding: 20
    rightPadding: 20
    spacing: 14
    // The list hands focus to its current tile; a click does not take it.
    focusPolicy: Qt.NoFocus
    hoverEnabled: true

    Accessible.role: Accessible.ListItem
    Accessible.name: tile.latencyLevel === ServerListModel.Unmeasured
                     ? tile.spokenName
                     : tile.latencyLevel === ServerListModel.Silent
                       ? qsTr("%1, no answer").arg(tile.spokenName)
                       : qsTr("%1, %2").arg(tile.spokenName).arg(tile.latencyText)
    Accessible.selectable: true
    Accessible.selected: tile.selected
    Accessible.onPressAction: tile.picked()

    onClicked: tile.picked()
    KeyActivation.onActivated: tile.picked()

    background: Item {
        GradientDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            visible: tile.divider
            indent: 20
        }
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: tile.divider ? 1 : 0
            visible: tile.down || tile.hovered
            color: Theme.colors.surfaceRaised
            opacity: tile.down ? 1 : 0.6
        }
        Rectangle {
            objectName: "tileFocus"
            anchors.fill: parent
            anchors.topMargin: tile.divider ? 1 : 0
            visible: tile.activeFocus
            color: "transparent"
            border.width: 2
            border.color: Theme.accent
            radius: 6
        }
    }

    contentItem: RowLayout {
        spacing: tile.spacing

        Item {
            implicitWidth: 34
            implicitHeight: 34
            CountryFlag {
                anchors.centerIn: parent
                height: 22
                code: tile.countryCode
            }
        }
        DataText {
            objectName: "tileName"
            Layout.fillWidth: true
            text: tile.displayName
            // Names come from the subscription: never read as markup.
            elide: Text.ElideRight
            maximumLineCount: 1
            color: tile.nameColor
            font.family: Theme.fontFamily
            font.pixelSize: Theme.itemTitle.pixelSize
            font.weight: tile.selected ? Font.Bold : Font.Medium
            Accessible.ignored: true
        }
        Text {
            objectName: "tileLatency"
            visible: tile.latencyText.length > 0
            text: tile.latencyText
            color: tile.latencyLevel === ServerListModel.Good
                   ? Theme.success
                   : tile.latencyLevel === ServerListModel.Fair
                     ? Theme.warning
                     : tile.latencyLevel === ServerListModel.Poor ? Theme.error : Theme.colors.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.detail.pixelSize
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
        // Beside a column of times the check keeps its room on every tile, so the times line up.
        AppIcon {
            objectName: "tileCheck"
            visible: tile.selected || tile.latencyText.length > 0
            opacity: tile.selected ? 1 : 0
            // Nothing is loaded for the tiles that are not selected.
            name: tile.selected ? "check" : ""
            size: 21
            color: Theme.violet
        }
    }
}
